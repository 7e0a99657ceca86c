// The transcript a run writes: every console byte in order, and a failure
// reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/pc.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace {

class transcript_output : public process_test::process {};

using process_test::key_view;
using support::read_file;
using support::scratch_folder;

TEST_F(transcript_output, transcript_holds_every_console_byte_in_order) {
    std::string path = scratch_folder() + "/run.txt";
    ::setenv("KURVO_TRANSCRIPT", path.c_str(), 1);
    ::testing::internal::CaptureStdout();
    // The steps cross from text to graphics mode and back, through each way of writing: a string,
    // a format, a single character and the echo of a key.
    int status = run([](int, char**) {
        platform::console_write("KURVO \n ");
        platform::set_video_mode(6);
        platform::console_printf("%s\n", "invalid window");
        platform::console_output('7');
        // The view must be attached before the key is read, as it supplies the 'k' that is echoed.
        platform::attach_view(&key_view);
        platform::read_key_with_echo();
        platform::set_video_mode(3);
        platform::console_write("bye\n");
    });
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    // Text drawn in graphics mode is recorded like text-mode output, and the mode changes add
    // nothing: '7' and the echoed 'k' run straight into "bye".
    EXPECT_EQ(read_file(path), "KURVO \n invalid window\n7kbye\n");
}

TEST_F(transcript_output, a_transcript_that_cannot_be_written_is_reported) {
    // The folder "no" is never created, so the file cannot be opened.
    std::string path = scratch_folder() + "/no/run.txt";
    ::setenv("KURVO_TRANSCRIPT", path.c_str(), 1);
    ::testing::internal::CaptureStderr();
    // The program writes nothing and ends normally, so the status of 1 comes from the transcript
    // alone.
    int status = run([](int, char**) {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kurvo: cannot write transcript " + path + ": No such file or directory\n");
    EXPECT_EQ(status, 1);
}

}  // namespace
