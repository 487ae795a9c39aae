// A private temporary folder for the files a fuzz target writes, made on first
// use and removed when the target ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "FuzzCheck.h"

class ScratchFolder {
public:
    static const std::string& path() {
        static const ScratchFolder folder;
        return folder.m_path;
    }

private:
    ScratchFolder() {
        m_path = (std::filesystem::temp_directory_path() / "kelo-fuzz-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(m_path.data()) != nullptr);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string m_path;
};
