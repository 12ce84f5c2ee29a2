/*
 * Forks a child with its standard streams on pipes and serves all three in one poll loop, so that
 * neither side waits forever on a full pipe. The loop runs until both outputs are closed or the
 * deadline passes; a second loop then collects the exit status under the same deadline. On timeout
 * the process group is killed, and the output read until then stays in the result.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testsupport {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

RunResult RunProgram(const std::string& executable, const RunOptions& options) {
  // Everything the child needs is prepared before fork.
  std::vector<std::string> argStore;
  argStore.push_back(executable);
  argStore.insert(argStore.end(), options.args.begin(), options.args.end());
  // execve wants null-terminated arrays of mutable pointers; these point into argStore, which must
  // not change once they are taken.
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::map<std::string, std::string> env = options.env;
  env.emplace("TZ", "UTC");
  std::vector<std::string> envStore;
  for (const auto& [key, value] : env) envStore.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  int in[2], out[2], err[2];
  // dup2 clears close-on-exec on descriptors 0 to 2, while the originals vanish at execve; a child
  // that kept its own copy of in[1] would never see the end of its input.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setpgid(0, 0);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // _exit skips the exit handlers and buffered output that the fork copied from the test; 126
    // means no working directory, 127 a failed execve.
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
    execve(executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);  // also from here, so the group exists before any kill
  // The parent's copies of the child's ends must go, or reading out and err would never report the
  // end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  int inFd = in[1], outFd = out[0], errFd = err[0];
  fcntl(inFd, F_SETFL, O_NONBLOCK);
  // Set after the fork, so the child does not inherit it: writing to a program that no longer
  // reads then fails with EPIPE instead of ending the test.
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  size_t written = 0;
  if (options.stdinBytes.empty()) CloseFd(inFd);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  char buffer[65536];
  while (outFd >= 0 || errFd >= 0) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      result.timedOut = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      break;
    }
    // The cast truncates: with 0.4 ms left it gives 0, and poll would spin without the added
    // millisecond.
    int waitMs =
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) +
        1;
    pollfd fds[3];
    int n = 0;
    int outIdx = -1, errIdx = -1, inIdx = -1;
    if (outFd >= 0) {
      outIdx = n;
      fds[n++] = {outFd, POLLIN, 0};
    }
    if (errFd >= 0) {
      errIdx = n;
      fds[n++] = {errFd, POLLIN, 0};
    }
    if (inFd >= 0) {
      inIdx = n;
      fds[n++] = {inFd, POLLOUT, 0};
    }
    int ready = poll(fds, n, waitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int idx, int& fd, std::string& sink) {
      // A hangup may leave data in the pipe, so reading goes on until read returns 0.
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      ssize_t got = read(fd, buffer, sizeof(buffer));
      if (got > 0) sink.append(buffer, static_cast<size_t>(got));
      else if (got == 0 || (errno != EINTR && errno != EAGAIN)) CloseFd(fd);
    };
    drain(outIdx, outFd, result.out);
    drain(errIdx, errFd, result.err);
    if (inIdx >= 0 && (fds[inIdx].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put =
          write(inFd, options.stdinBytes.data() + written, options.stdinBytes.size() - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (put < 0 && errno != EAGAIN && errno != EINTR) CloseFd(inFd);
      if (written >= options.stdinBytes.size()) CloseFd(inFd);
    }
  }
  CloseFd(inFd);
  CloseFd(outFd);
  CloseFd(errFd);

  int status = 0;
  for (;;) {
    // After a kill a blocking wait is enough; before it, WNOHANG lets the deadline be checked
    // about every 2 ms.
    pid_t done = waitpid(pid, &status, result.timedOut ? 0 : WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (done == 0) {
      // The program closed its output but runs on: the time limit holds.
      if (std::chrono::steady_clock::now() >= deadline) {
        result.timedOut = true;
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
      } else {
        usleep(2000);
      }
    }
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  return result;
}

}  // namespace testsupport
