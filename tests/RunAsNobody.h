#pragma once

// Runs a test program as an ordinary user, for tests of file permissions: root may write
// any file, so a write-protected file proves nothing when the tests run as root (as they
// do in CI). As root, RunAsNobody forks before anything else starts, and the child drops
// to nobody (65534) with HOME and XDG_RUNTIME_DIR in a fresh temporary folder, runs
// ABody and ends with its result; the parent waits and returns the child's exit status.
// Not as root, it just runs ABody.
//
// Call it first thing in the test's own main(), before any QCoreApplication exists, and
// make every file the test needs inside ABody (files made before belong to root):
//
//   int main(int argc, char *argv[])
//   {
//       return RunAsNobody([&] {
//           QApplication App(argc, argv);   // or QCoreApplication
//           TestSomething Test;
//           return QTest::qExec(&Test, argc, argv);
//       });
//   }
//
// Only the child's own files are its: the build folder is not writable then, and a
// socket folder of root's (a test server's) may be out of reach.

#include <grp.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

template <typename TBody>
int RunAsNobody(TBody &&ABody)
{
    if (geteuid() != 0)
        return ABody();
    char Template[] = "/tmp/zavrex-nobody-XXXXXX";
    if (!mkdtemp(Template)) {
        std::perror("RunAsNobody: mkdtemp");
        return 1;
    }
    const std::string Home = Template;
    chmod(Home.c_str(), 01777);
    std::fflush(nullptr);
    const pid_t Child = fork();
    if (Child < 0) {
        std::perror("RunAsNobody: fork");
        return 1;
    }
    if (Child == 0) {
        constexpr uid_t Nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0 || geteuid() != Nobody) {
            std::perror("RunAsNobody: dropping root");
            _exit(1);
        }
        // A changed user makes the process undumpable, which would stop LeakSanitizer
        // from inspecting it at exit.
        prctl(PR_SET_DUMPABLE, 1);
        const std::string Runtime = Home + "/runtime";
        mkdir(Runtime.c_str(), 0700);
        setenv("HOME", Home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
        setenv("TMPDIR", Home.c_str(), 1);
        exit(ABody());
    }
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    std::error_code Ignored;
    std::filesystem::remove_all(Home, Ignored);
    if (WIFEXITED(Status))
        return WEXITSTATUS(Status);
    return 128 + (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0);
}
