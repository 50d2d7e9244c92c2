/* Runs a command whose standard input is a stream socket, fed with the bytes of a
 * file by a child process: the socket on which bench/run times zodiac beside wc -l.
 * Usage: socket_feed FILE COMMAND [ARG...] */
#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s FILE COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  int ends[2];
  const int file = open(argv[1], O_RDONLY);
  if (file < 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    perror(argv[1]);
    return 1;
  }
  const pid_t writer = fork();
  if (writer < 0) {
    perror("fork");
    return 1;
  }
  if (writer == 0) {
    /* Ends once all is sent, or when the reader has gone (SIGPIPE). */
    close(ends[0]);
    struct stat status;
    off_t left = fstat(file, &status) == 0 ? status.st_size : 0;
    while (left > 0) {
      const ssize_t sent = sendfile(ends[1], file, NULL, (size_t)left);
      if (sent <= 0) break;
      left -= sent;
    }
    _exit(0);
  }
  close(file);
  close(ends[1]);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  execvp(argv[2], argv + 2);
  perror(argv[2]);
  return 127;
}
