#pragma once
// Files and folders for the tests: a file's content, a temporary folder, and a copy of a program for running it as
// another login.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace bolvexa::testing {

// A file's whole content, bytes as they are; empty when it cannot be read.
inline std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A new, empty directory of the caller's own under TMPDIR (or /tmp), its name starting with the prefix.
inline std::string makeTemporaryDirectory(const std::string& prefix) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary != nullptr ? temporary : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    return pattern;
}

// A copy of a program, for running it as another login: the build folder may lie where only its owner may enter (a
// checkout in root's home, mode 0700). The copy lies in a temporary folder everyone may enter, and goes with this
// object.
class ProgramCopy {
public:
    explicit ProgramCopy(const std::string& program) : folder_(makeTemporaryDirectory("bolvexa-program")) {
        namespace fs = std::filesystem;
        path_ = folder_ + "/" + fs::path(program).filename().string();
        fs::copy_file(program, path_);
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    ~ProgramCopy() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

} // namespace bolvexa::testing
