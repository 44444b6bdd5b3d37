/* The least a program can do in the door's place, as a yardstick for the benchmark: it
 * opens the caller's pty named by TUNX_COM1, or without one takes standard input and output,
 * sets the line raw, writes the first prepared reply, echoes
 * every printable key and writes the next prepared reply at each Enter. The replies come
 * from a file of records, each a decimal length, a line feed and that many bytes. */
#define _DEFAULT_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

static int write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n <= 0) return -1;
    bytes += n;
    length -= (size_t)n;
  }
  return 0;
}

int main(int argc, char** argv) {
  const char* port = getenv("TUNX_COM1");
  if (argc != 2) {
    fprintf(stderr, "usage: [TUNX_COM1=pty] minimal_pager records\n");
    return 4;
  }
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return 4;
  static char data[1 << 24];
  size_t size = fread(data, 1, sizeof data, file);
  fclose(file);

  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  if (port != NULL) {
    in = out = open(port, O_RDWR | O_NOCTTY);
    if (in < 0) return 4;
  }
  struct termios settings;
  if (tcgetattr(in, &settings) == 0) {
    cfmakeraw(&settings);
    tcsetattr(in, TCSANOW, &settings);
  }

  size_t at = 0;
  for (;;) {
    if (at < size) {
      char* body;
      size_t length = strtoul(data + at, &body, 10);
      body += 1;
      if (write_all(out, body, length) != 0) return 1;
      at = (size_t)(body - data) + length;
    }
    for (;;) {
      char keys[64];
      ssize_t n = read(in, keys, sizeof keys);
      if (n <= 0) return 1;
      int enter = 0;
      for (ssize_t i = 0; i < n; ++i) {
        if (keys[i] == '\r') {
          enter = 1;
        } else if ((unsigned char)keys[i] >= 32 && write_all(out, &keys[i], 1) != 0) {
          return 1;
        }
      }
      if (enter) break;
    }
  }
}
