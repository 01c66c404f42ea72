/* The least work a run on an everyday list needs: the converter's system
 * calls, in its order, writing as many bytes, with no parsing at all. With
 * --allocate, also the memory the converter must use: one zeroed 512-byte
 * block from the heap for each entry, and a table, released at the end.
 * usage: floor_io RECORDS OUTPUT_BYTES [--allocate], which the benchmark
 * takes from a real run. A floor to measure the converter against, not a
 * converter. */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

static unsigned char list[128 * 1024] __attribute__((aligned(4096)));
static unsigned char records[512][512];
static char output[16 * 1024];

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  int allocate = argc == 4 && strcmp(argv[3], "--allocate") == 0;
  int count = atoi(argv[1]);
  size_t output_bytes = (size_t)atoi(argv[2]);
  if (count < 1 || count > 512 || output_bytes > sizeof output) return 2;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(SIGINT, &action, NULL);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, NULL);

  struct stat info;
  int fd = open("BBSLIST.DAT", O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  close(fd);
  fd = open("BBSLIST.DAT", O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  while (read(fd, list, sizeof list) > 0) {
  }
  close(fd);

  struct iovec vectors[512];
  void** table = NULL;
  if (allocate) {
    table = calloc(512, sizeof *table);
    if (table == NULL) return 1;
  }
  for (int i = 0; i < count; ++i) {
    vectors[i].iov_base = records[i];
    if (allocate) {
      table[i] = malloc(512);
      if (table[i] == NULL) return 1;
      memset(table[i], 0, 512);
      vectors[i].iov_base = table[i];
    }
    vectors[i].iov_len = sizeof records[i];
  }
  fd = open("BBSLIST.INF", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || writev(fd, vectors, count) != count * 512 || close(fd) != 0) return 1;
  if (allocate) {
    for (int i = 0; i < count; ++i) free(table[i]);
    free(table);
  }
  memset(output, 'x', output_bytes);
  return write(STDOUT_FILENO, output, output_bytes) == (ssize_t)output_bytes ? 0 : 1;
}
