/*
 * Runs the server as a child process and learns its port from what it prints. The constructor
 * blocks until the child's first output names the port or the pipe ends. Failure throws nothing
 * but leaves the pid or port at 0, so a test checks running() before it uses base() or stats().
 */
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/net/http_client.h"

// tools/feedserver started on a free loopback port for one test, stopped at the end.
class FeedServerProcess {
  public:
    explicit FeedServerProcess(std::vector<std::string> extra = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args{FEEDSERVER_PROGRAM, "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held a write end, a child that died before printing would leave fscanf
        // waiting instead of at end of file.
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        if (f && fscanf(f, "listening on %d", &port_) != 1) port_ = 0;
        // Kept open for the child's lifetime, since writing to a pipe without a reader raises
        // SIGPIPE.
        output_ = f;
    }
    ~FeedServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (output_) fclose(output_);
    }
    FeedServerProcess(const FeedServerProcess&) = delete;
    FeedServerProcess& operator=(const FeedServerProcess&) = delete;

    bool running() const { return pid_ > 0 && port_ > 0; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The server's own count of feed requests and the last one's query.
    std::string stats() const {
        engine::HttpRequest r;
        r.url = base() + "/stats";
        return engine::Http::perform(r).body;
    }

  private:
    pid_t pid_ = 0;
    int port_ = 0;
    FILE* output_ = nullptr;
};
