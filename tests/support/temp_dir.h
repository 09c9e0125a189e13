/*
 * Ties a folder on disk and an environment variable to the lifetime of an object, whose destructor
 * undoes the change. The variable belongs to the whole process, so nested overrides must end in
 * reverse order.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace smartcar::test {

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "smartcar-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so the pattern holds the folder's real name only
        // after this call.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken away the owner's rights to the folder, which would stop the
        // removal; the error codes keep this destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    std::string Write(const std::string& relative, const std::string& bytes) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

  private:
    std::filesystem::path path_;
};

// Points the drive mapping at a folder for the test's lifetime.
class DriveRootOverride {
  public:
    explicit DriveRootOverride(const std::filesystem::path& root) {
        if (const char* old = std::getenv("SMARTCAR_DRIVE_ROOT")) {
            old_ = old;
            // Tells a variable set to empty text from one that was unset, which old_ alone cannot.
            hadOld_ = true;
        }
        ::setenv("SMARTCAR_DRIVE_ROOT", root.c_str(), 1);
    }
    ~DriveRootOverride() {
        if (hadOld_) {
            ::setenv("SMARTCAR_DRIVE_ROOT", old_.c_str(), 1);
        } else {
            ::unsetenv("SMARTCAR_DRIVE_ROOT");
        }
    }

  private:
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace smartcar::test
