/* The least work a run on a list of long lines needs: read the file in
 * blocks of the converter's size and look at every byte once, finding each
 * CR with one memchr pass. A floor to measure the converter against, not a
 * converter. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static unsigned char buffer[128 * 1024] __attribute__((aligned(4096)));

int main(void) {
  int fd = open("BBSLIST.DAT", O_RDONLY);
  if (fd < 0) return 1;
  unsigned long lines = 0;
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    unsigned char *at = buffer, *end = buffer + got;
    while ((at = memchr(at, 13, (size_t)(end - at))) != NULL) {
      ++lines;
      ++at;
    }
  }
  close(fd);
  /* The count is used, so the search cannot be left out. */
  return lines == 1 ? 3 : 0;
}
