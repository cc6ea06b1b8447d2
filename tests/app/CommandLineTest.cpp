/*
 * Runs ParseCommandLine over a table of argument lists and checks the NoUpdate flag and
 * AutoLoginHash each one should give. The cases fix the rules: switches need a leading backslash
 * and exact case, the digest is whatever parameter follows \autologin, and a repeated \autologin
 * keeps the later digest.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using vorlan::app::ParseCommandLine;

TEST(CommandLine, SwitchesAndQuirks) {
    struct Case {
        QStringList args;
        bool noUpdate;
        QString hash;
    };
    const QString d = "0123456789ABCDEF0123456789ABCDEF";
    const Case cases[] = {
        {{}, false, ""},
        {{"\\noupdate"}, true, ""},
        {{"\\autologin", d}, false, d},
        {{"\\noupdate", "\\autologin", d}, true, d},
        {{"\\autologin"}, false, ""},                           // last parameter: no digest
        {{"\\autologin", "\\noupdate"}, true, "\\noupdate"},    // the next parameter is still a switch
        {{"\\NOUPDATE", "/autologin", d}, false, ""},           // case-sensitive, backslash needed
        {{"\\autologin", "A", "\\autologin", "B"}, false, "B"}, // the last occurrence wins
        {{"other", "\\noupdate", "x"}, true, ""},
    };
    for (const auto& c : cases) {
        const auto r = ParseCommandLine(c.args);
        // Each failure names its case by the arguments joined with spaces.
        EXPECT_EQ(r.NoUpdate, c.noUpdate) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.AutoLoginHash, c.hash) << c.args.join(' ').toStdString();
    }
}
