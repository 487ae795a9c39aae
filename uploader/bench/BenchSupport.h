// What the uploader's benchmarks share: a view that shows nothing and keeps the
// failure, and the CPU time of the thread that runs the upload.
#pragma once

#include <time.h>

#include <string>

#include "UploadView.h"

namespace kelofw::bench {

class SilentView : public UploadView {
public:
    void replaceResponse(const std::string&) override {}
    void appendResponse(const std::string& text) override {
        rereads += text.find(" again, ") != std::string::npos ? 1 : 0;
    }
    void showProgress(double) override {}
    void clearProgress() override {}
    void showWarning(const std::string& message) override { failure = message; }
    void showInformation(const std::string&) override {}
    bool askYesNo(const std::string&) override { return true; }
    void setBusy(bool) override {}
    std::string failure;
    int rereads = 0;  // pages read again one command at a time
};

inline double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace kelofw::bench
