// A fresh folder under the temporary directory for one test, removed with
// everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace tempix::test {

class TempDir {
  public:
    // The folder's name starts with prefix, so that a leftover one tells
    // which tests made it.
    explicit TempDir(const std::string& prefix) {
#ifdef _WIN32
        // No mkdtemp: a random name, made with create_directory, which
        // fails for a name that is there already.
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto name = prefix + "-" + std::to_string(random() % 1'000'000'000);
            const auto candidate = std::filesystem::temp_directory_path() / name;
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate.generic_string();
            }
        }
        if (path_.empty()) {
            throw std::runtime_error("no temporary folder for " + prefix);
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        path_ = pattern;
#endif
    }
    ~TempDir() {
        // A test may have taken away the write right to the folder.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const {
        return path_;
    }
    std::string File(const std::string& name) const {
        return path_ + "/" + name;
    }
    std::string operator/(const std::string& name) const {
        return File(name);
    }

  private:
    std::string path_;
};

} // namespace tempix::test
