// device_list_fuzz.cc -- fuzz target: the device list of the setup stand-in
//
// The input is the simulated system's devices.txt; the driver code updates
// the devices of the payload's ID, which reads every device's ID lists and
// rewrites the list when it marks an absent device.

#include <stdlib.h>

#include "driver/device_update.h"
#include "tests/fuzz/fuzz_support.h"

static const char inf_text[] = "[Version]\nSignature=\"$Windows NT$\"\n";
static std::string inf_path;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("PELLIXKIT_SIMULATED_WINDOWS", fuzz_dir().c_str(), 1);
  fuzz_write_file("cdcacm.inf", inf_text, sizeof inf_text - 1);
  inf_path = fuzz_dir() + "cdcacm.inf";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_write_file("devices.txt", data, size);
  update_devices_by_id(inf_path.c_str(), "USB\\Class_02&SubClass_02&Prot_01");
  return 0;
}
