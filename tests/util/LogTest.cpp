#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "TestUtil.h"
#include "util/Log.h"

// Lines are framed as "%4u.%03u | text" with 0.000 before SDL's timer is used,
// and errors carry the "[ERROR] " prefix.
TEST(Log, FramesLinesAndPrefixesErrors)
{
    openLog("log-frame.txt");
    logInfo("hello %d", 42);
    logError("State not found : %s", "x");
    closeLog();
    std::string text = readFile("log-frame.txt");
    EXPECT_NE(text.find("   0.000 | Log file \"log-frame.txt\" opened.\n"), std::string::npos);
    EXPECT_NE(text.find("   0.000 | hello 42\n"), std::string::npos);
    EXPECT_NE(text.find("   0.000 | [ERROR] State not found : x\n"), std::string::npos);
    EXPECT_NE(text.find("   0.000 | Log closed.\n"), std::string::npos);
}

TEST(Log, LongMessagesAreCutNotOverrun)
{
    openLog("log-long.txt");
    std::string huge(5000, 'a');
    logError("%s", huge.c_str());
    closeLog();
    std::string text = readFile("log-long.txt");
    size_t start = text.find("[ERROR] a");
    ASSERT_NE(start, std::string::npos);
    size_t end = text.find('\n', start);
    EXPECT_EQ(end - start, 1023u);
}

// Every line is in the file as soon as it is logged: a process killed
// without any chance to flush leaves them all behind.
TEST(Log, LinesSurviveACrash)
{
    std::remove("log-crash.txt");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        openLog("log-crash.txt");
        logInfo("before the crash");
        logError("last words");
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string text = readFile("log-crash.txt");
    EXPECT_NE(text.find("| before the crash\n"), std::string::npos) << text;
    EXPECT_NE(text.find("| [ERROR] last words\n"), std::string::npos) << text;
}
