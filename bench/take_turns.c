/* Times commands as whole processes that take turns: A B C, A B C, ... On a
 * shared machine the speed drifts within a second, and a command timed in
 * one block and another in the next were measured to differ by more than
 * the gaps worth measuring; taking turns, every command meets the same
 * drift, and the ratio of each turn's pair is taken before the median.
 *
 * usage: take_turns TURNS TITLE NAME=COMMAND...
 * COMMAND is split at spaces and looked up in PATH; it runs in the current
 * folder with its standard output and standard error on /dev/null. Its exit
 * status is not looked at: the check's status 1 for its findings is no
 * failure here.
 *
 * Prints the first command's median time and CPU time, then for each other
 * command its own medians and the median of the first one's turn-by-turn
 * ratios to it. A benchmark's timer, not a test: it asserts nothing. */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { kMaxCommands = 8, kMaxWords = 16 };

struct Command {
  const char* name;
  char* words[kMaxWords + 1];
  double* wall; /* microseconds, one per turn */
  double* cpu;
};

static posix_spawn_file_actions_t quiet;

static void Run(struct Command* command, int turn) {
  struct timespec start, end;
  struct rusage usage;
  pid_t pid;
  int status;
  clock_gettime(CLOCK_MONOTONIC, &start);
  if (posix_spawnp(&pid, command->words[0], &quiet, NULL, command->words, environ) != 0 ||
      wait4(pid, &status, 0, &usage) != pid) {
    fprintf(stderr, "take_turns: cannot run %s\n", command->words[0]);
    exit(2);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  command->wall[turn] = (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
  command->cpu[turn] = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 +
                       usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

static int Ascending(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* Sorts `values` in place. */
static double Median(double* values, int count) {
  qsort(values, count, sizeof *values, Ascending);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

static double MedianRatio(const double* a, const double* b, int turns) {
  double* ratios = malloc(turns * sizeof *ratios);
  for (int t = 0; t < turns; ++t) ratios[t] = b[t] > 0 ? a[t] / b[t] : 1;
  double median = Median(ratios, turns);
  free(ratios);
  return median;
}

int main(int argc, char** argv) {
  if (argc < 4 || argc - 3 > kMaxCommands) {
    fprintf(stderr, "usage: take_turns TURNS TITLE NAME=COMMAND...\n");
    return 2;
  }
  int turns = atoi(argv[1]);
  const char* title = argv[2];
  int count = argc - 3;
  if (turns < 1) return 2;
  struct Command commands[kMaxCommands];
  for (int c = 0; c < count; ++c) {
    char* equals = strchr(argv[3 + c], '=');
    if (equals == NULL) return 2;
    *equals = '\0';
    commands[c].name = argv[3 + c];
    int words = 0;
    for (char* word = strtok(equals + 1, " "); word != NULL; word = strtok(NULL, " ")) {
      if (words == kMaxWords) return 2;
      commands[c].words[words++] = word;
    }
    if (words == 0) return 2;
    commands[c].words[words] = NULL;
    commands[c].wall = malloc(turns * sizeof(double));
    commands[c].cpu = malloc(turns * sizeof(double));
  }
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

  /* A few turns first, uncounted, to fill the caches. */
  for (int t = 0; t < turns && t < 3; ++t) {
    for (int c = 0; c < count; ++c) Run(&commands[c], t);
  }
  for (int t = 0; t < turns; ++t) {
    /* Who goes first changes each turn, so that no command always runs
     * right after the same one. */
    for (int i = 0; i < count; ++i) Run(&commands[(t + i) % count], t);
  }

  /* The ratios pair the turns, so they are taken before the medians below
   * sort each command's times. */
  double ratio[kMaxCommands], cpu_ratio[kMaxCommands];
  for (int c = 1; c < count; ++c) {
    ratio[c] = MedianRatio(commands[0].wall, commands[c].wall, turns);
    cpu_ratio[c] = MedianRatio(commands[0].cpu, commands[c].cpu, turns);
  }
  for (int c = 0; c < count; ++c) {
    double wall = Median(commands[c].wall, turns) / 1e3, cpu = Median(commands[c].cpu, turns) / 1e3;
    if (c == 0) {
      printf("%s: %s %.3f ms, CPU %.3f ms\n", title, commands[c].name, wall, cpu);
    } else {
      printf("    vs %-20s %9.3f ms, CPU %8.3f ms   ratio %5.2fx, CPU %5.2fx\n", commands[c].name,
             wall, cpu, ratio[c], cpu_ratio[c]);
    }
  }
  return 0;
}
