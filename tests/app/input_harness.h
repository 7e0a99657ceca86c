// In-process runs of the command line and data input: a clean platform and
// settings record, argument vectors that outlive the run, and error ends
// caught as their exit status.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_input.h"
#include "app/plot_settings.h"
#include "tests/app/help_screen.h"
#include "package/package.h"
#include "platform/pc.h"
#include "tests/support/reset_layers.h"

namespace input_test {

class input_fixture : public ::testing::Test {
protected:
    void SetUp() override { start_over(); }
    void TearDown() override { app::testing::reset(); }

    // A clean platform and record within one test, for the next case of a
    // table; the standard input reads data.
    static void start_over(const std::string& data = "") {
        support::reset_all_layers();
        platform::testing::set_standard_input(data);
    }

    // The words as one line, to name a case of a table.
    static std::string joined(const std::vector<std::string>& list) {
        std::string line;
        for (const auto& w : list) line += w + " ";
        return line;
    }

    // A file under the test's temporary directory holding bytes; its path.
    static std::string temp_file(const std::string& name, const std::string& bytes) {
        std::string path = ::testing::TempDir() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }

    // An argument vector whose words live as long as the test (the record
    // keeps pointers into it).
    char** words(std::vector<std::string> list) {
        auto& kept = kept_words.emplace_back(std::move(list));
        auto& pointers = kept_pointers.emplace_back();
        for (auto& w : kept) pointers.push_back(w.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }

    // Runs action; the exit status if it ended the program, else nothing.
    static std::optional<int> exit_status(const std::function<void()>& action) {
        try {
            action();
        } catch (const platform::program_exit& end) {
            return end.status;
        }
        return std::nullopt;
    }

    // read_data with the program name and these arguments.
    std::optional<int> read_data(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "kurvo");
        int argc = static_cast<int>(arguments.size());
        char** argv = words(std::move(arguments));
        return exit_status([&] { app::read_data(argc, argv); });
    }

private:
    std::deque<std::vector<std::string>> kept_words;
    std::deque<std::vector<char*>> kept_pointers;
};

}  // namespace input_test
