// main() of the end-to-end test executables: private XDG folders for the test process
// itself; each test starts its own display and application through E2ESession.
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <gtest/gtest.h>
#include <vector>

int main(int argc, char** argv) {
    TestEnvironment env;
    // A GUI application on the offscreen platform, so that tests can paint fixtures with
    // text; given as an argument, not in the environment the applications under test get.
    std::vector<char*> args(argv, argv + argc);
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    args.push_back(platform);
    args.push_back(offscreen);
    int count = int(args.size());
    args.push_back(nullptr);
    QGuiApplication app(count, args.data());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
