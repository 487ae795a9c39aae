/*
 * Reads, edits and writes an INI file kept as its list of lines, so that comments, blank lines and
 * key order survive a save. read() and load() take the settings text and parse() splits it into
 * lines; value(), intValue() and entries() look keys up, setValue() and remove() change lines in
 * place, and text() and save() write them back. Section and key names match without regard to
 * case, and a section may appear more than once: each lookup walks every part of it.
 */
#include "IniFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "Files.h"
#include "ReplaceFile.h"
#include "SettingsFile.h"
#include "Utf8Path.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Strips spaces, tabs and CR at both ends: "  a = b \r" gives "a = b", and a line of blanks gives
// "".
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Compares byte by byte through std::tolower, so only single-byte letters fold.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// "[Name]" gives Name; anything else gives nothing.
std::optional<std::string> sectionName(const std::string& line) {
    const std::string t = trim(line);
    // "[ Ports ]" gives "Ports"; "[]" gives an empty name.
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
        return trim(t.substr(1, t.size() - 2));
    }
    return std::nullopt;
}

// "key=value" gives both parts; comments and lines without "=" give nothing.
std::optional<std::pair<std::string, std::string>> keyValue(const std::string& line) {
    const std::string t = trim(line);
    // A line starting with '[' is never a key, so a broken header such as "[a=b" is skipped.
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') {
        return std::nullopt;
    }
    const auto eq = t.find('=');
    // "=x" has no key and is skipped.
    if (eq == std::string::npos || eq == 0) {
        return std::nullopt;
    }
    // Only the first '=' splits: "a = b=c" gives ("a", "b=c").
    return std::make_pair(trim(t.substr(0, eq)), trim(t.substr(eq + 1)));
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link), whether or not that file exists yet; nothing for a loop.
std::optional<fs::path> linkTarget(const fs::path& path) {
    fs::path current = path;
    // The bound of 40 hops ends a loop of links.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        // symlink_status does not follow the link; a path that does not exist reads as no link and
        // is returned as it stands.
        if (!fs::is_symlink(fs::symlink_status(current, error))) {
            return current;
        }
        const fs::path next = fs::read_symlink(current, error);
        if (error) {
            return std::nullopt;
        }
        // A relative target counts from the link's folder: /cfg/ports.ini pointing at
        // ../x/ports.ini gives /cfg/../x/ports.ini.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return std::nullopt;
}

// Makes each level in turn, since makePrivateFolder needs the parent: "/home/u/kelo" tries
// "/home/", "/home/u/", then "/home/u/kelo/"; empty parts from "//" are skipped.
bool makeFolders(const std::string& folder) {
    if (folder.empty()) {
        return true;
    }
    std::string partial;
    std::stringstream parts(folder);
    std::string part;
    if (folder.front() == '/') {
        partial.push_back('/');
    }
    while (std::getline(parts, part, '/')) {
        if (part.empty()) {
            continue;
        }
        partial += part;
        partial += '/';
        if (!makePrivateFolder(partial)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<IniFile> IniFile::read(const std::string& path, std::string& problem) {
    const SettingsText file = readSettingsFile(path);
    problem = file.problem;
    // Any other state still parses whatever text came back.
    if (file.state == SettingsText::State::Refused) {
        return std::nullopt;
    }
    return parse(file.text);
}

IniFile IniFile::load(const std::string& path) {
    std::string ignored;
    // The problem is dropped, and a refused file reads as an empty one.
    return read(path, ignored).value_or(IniFile{});
}

IniFile IniFile::parse(const std::string& text) {
    IniFile file;
    std::string line;
    std::stringstream in(text);
    while (std::getline(in, line)) {
        // CRLF lines read the same as LF ones; text() writes LF only, so a saved file ends its
        // lines in LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        file.m_lines.push_back(line);
    }
    return file;
}

std::optional<std::string> IniFile::value(const std::string& section,
                                          const std::string& key) const {
    bool inSection = false;
    for (const auto& line : m_lines) {
        if (auto name = sectionName(line)) {
            inSection = sameName(*name, section);
        } else if (inSection) {
            if (auto kv = keyValue(line); kv && sameName(kv->first, key)) {
                return kv->second;
            }
        }
    }
    return std::nullopt;
}

// Examples: "+12" and "12abc" give 12, "-5" gives -5, "abc" or a number too big for int gives 0, a
// missing key gives `fallback`.
int IniFile::intValue(const std::string& section, const std::string& key, int fallback) const {
    const auto text = value(section, key);
    if (!text) {
        return fallback;
    }
    // Like a profile's integer read: leading digits count, anything else reads as 0.
    int result = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto parsed = std::from_chars(begin, end, result);
    return parsed.ec == std::errc{} ? result : 0;
}

void IniFile::setValue(const std::string& section, const std::string& key,
                       const std::string& value) {
    // The key is written as the caller spells it, replacing the old line's spelling.
    const std::string entry = key + "=" + value;
    bool inSection = false;
    std::optional<std::size_t> sectionEnd;  // index after the section's last key line
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (auto name = sectionName(m_lines[i])) {
            inSection = sameName(*name, section);
            if (inSection) {
                // Set just after the header, so that an empty section gets the entry right below
                // it.
                sectionEnd = i + 1;
            }
        } else if (inSection) {
            if (auto kv = keyValue(m_lines[i]); kv && sameName(kv->first, key)) {
                // Only the first matching line changes, the one value() reads; later duplicates
                // stay.
                m_lines[i] = entry;
                return;
            }
            // Blank lines are not counted, so a new key goes before the blanks that part this
            // section from the next, and after any trailing comment.
            if (!trim(m_lines[i]).empty()) {
                sectionEnd = i + 1;
            }
        }
    }
    if (sectionEnd) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), entry);
        return;
    }
    // A blank line sets the new section apart unless the file already ends in one.
    if (!m_lines.empty() && !trim(m_lines.back()).empty()) {
        m_lines.emplace_back();
    }
    m_lines.push_back("[" + section + "]");
    m_lines.push_back(entry);
}

// Erases every matching line in every part of the section; the header stays even when the section
// is left empty.
void IniFile::remove(const std::string& section, const std::string& key) {
    bool inSection = false;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (auto name = sectionName(*it)) {
            inSection = sameName(*name, section);
        } else if (inSection) {
            if (auto kv = keyValue(*it); kv && sameName(kv->first, key)) {
                it = m_lines.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// In file order, duplicates included, comments and blank lines left out.
std::vector<std::pair<std::string, std::string>> IniFile::entries(
    const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> result;
    bool inSection = false;
    for (const auto& line : m_lines) {
        if (auto name = sectionName(line)) {
            inSection = sameName(*name, section);
        } else if (inSection) {
            if (auto kv = keyValue(line)) {
                result.push_back(*kv);
            }
        }
    }
    return result;
}

// Every line, the last included, ends in '\n'.
std::string IniFile::text() const {
    std::string out;
    for (const auto& line : m_lines) {
        out += line;
        out += '\n';
    }
    return out;
}

bool IniFile::save(const std::string& linkOrFile, std::string* problem) const {
    const auto fail = [&](const std::string& why) {
        if (problem) {
            *problem = "cannot write " + linkOrFile + ": " + why;
        }
        return false;
    };
    // errno here is the one left by the failed makePrivateFolder.
    if (!makeFolders(utf8FromPath(pathFromUtf8(linkOrFile).parent_path()))) {
        return fail(std::strerror(errno));
    }
    // The new text goes to the file the chain of links ends at, not to the name given.
    const auto target = linkTarget(pathFromUtf8(linkOrFile));
    if (!target) {
        return fail("its links lead nowhere");
    }
    std::error_code error;
    // A missing target is allowed and gets created; a folder or device is refused.
    if (fs::exists(*target, error) && !fs::is_regular_file(*target, error)) {
        return fail("it is no regular file");
    }
    // replaceFileWith gives an empty string on success and the reason otherwise.
    if (const std::string why = replaceFileWith(utf8FromPath(*target), text()); !why.empty()) {
        return fail(why);
    }
    return true;
}

}  // namespace platform
