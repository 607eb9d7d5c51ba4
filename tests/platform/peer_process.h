#pragma once
// prefs_peer (prefs_peer.cpp) as a real second process beside the test: started with pipes on
// its standard input and output, so the test can wait for what it says and tell it to finish
// (by closing its input), or kill it outright.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace engine::testing_support {

class PeerProcess {
public:
    /// Starts `program` with the arguments.
    PeerProcess(const std::string& program, std::vector<std::string> arguments) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        arguments.insert(arguments.begin(), program);
        std::vector<char*> argv;
        for (std::string& word : arguments) argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~PeerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            (void)Wait();
        }
        if (input_ >= 0) ::close(input_);
        if (output_ >= 0) ::close(output_);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    /// The next line the peer says ("" when it ends without one).
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    /// Tells the peer to finish and waits for its exit status (-1 if it did not exit).
    int Finish() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        return Wait();
    }
    /// Kills the peer (SIGKILL: no clean-up of any kind) and waits for it.
    void Kill() {
        ::kill(pid_, SIGKILL);
        (void)Wait();
    }

private:
    int Wait() {
        int status = 0;
        const pid_t waited = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (waited <= 0 || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

}  // namespace engine::testing_support
