// A fresh folder for one test's files, TMPDIR/kurvo-test-XXXXXX. It is
// removed with all it holds when the test that made it passes; when the
// test fails it is kept, and its name printed with the failure, so that its
// files can be looked at. A folder made outside any test (in a suite's
// set-up) is removed when the whole program has passed. Throws when no
// folder can be made.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace support {

namespace detail {

// Removes or keeps each scratch folder when the test that made it ends; one
// for the whole program, handed to GoogleTest as an event listener when the
// first folder is made.
class scratch_folder_keeper : public ::testing::EmptyTestEventListener {
public:
    void add(const ::testing::TestInfo* test, std::string path) {
        folders_.push_back({test, std::move(path)});
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        settle(&test, test.result()->Failed());
    }
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
        settle(nullptr, unit.Failed());
    }

private:
    struct made_folder {
        const ::testing::TestInfo* test;  // nullptr: made outside any test
        std::string path;
    };

    void settle(const ::testing::TestInfo* test, bool failed) {
        std::vector<made_folder> others;
        for (made_folder& folder : folders_) {
            if (folder.test != test) {
                others.push_back(std::move(folder));
            } else if (failed) {
                std::printf("Scratch folder kept, as the test failed: %s\n", folder.path.c_str());
            } else if (const std::string reason = remove_folder(folder.path); !reason.empty()) {
                std::printf("Scratch folder %s could not be removed: %s\n", folder.path.c_str(),
                            reason.c_str());
            }
        }
        folders_ = std::move(others);
        std::fflush(stdout);
    }

    std::vector<made_folder> folders_;
};

inline scratch_folder_keeper& keeper() {
    // GoogleTest owns the listener once it is appended, and deletes it.
    static scratch_folder_keeper* const the_keeper = [] {
        auto* k = new scratch_folder_keeper;
        ::testing::UnitTest::GetInstance()->listeners().Append(k);
        return k;
    }();
    return *the_keeper;
}

}  // namespace detail

inline std::string scratch_folder() {
    std::string path = make_temporary_folder("kurvo-test");
    detail::keeper().add(::testing::UnitTest::GetInstance()->current_test_info(), path);
    return path;
}

}  // namespace support
