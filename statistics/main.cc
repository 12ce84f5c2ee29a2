// zovstat: top-ten bulletins, statistics netmail and download counters from
// what zovix wrote.
#include "platform/machine.h"
#include "statistics/zovstat.h"

int main(int argc, char** argv) {
  int code = statistics::RunStatistics(platform::CommandTail(argc, argv));
  platform::Exit(code);
}
