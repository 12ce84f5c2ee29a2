// zovix: the request processor a front-end mailer starts for every call that
// brings a file request.
#include <exception>

#include "platform/machine.h"
#include "requests/zovix.h"

int main(int argc, char** argv) {
  int code = 0;
  try {
    code = requests::RunZovix(argc, argv);
  } catch (const std::exception&) {
    code = 51;
  } catch (...) {
    code = 51;
  }
  platform::Exit(code);
}
