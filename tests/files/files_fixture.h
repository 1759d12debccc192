// Drives over real temporary directories for the file services' tests: C: with long names,
// A: the same directory without them, behind a recording, fault-injecting layer.
#pragma once

#include <gtest/gtest.h>

#include "files/file_services.h"
#include "platform/fs/posix_file_system.h"
#include "support/fault_file_system.h"
#include "support/temp_dir.h"

namespace korvaxi::testing {

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : host_(Options(dir_)), faults_(host_), files_(faults_) {}

  static platform::HostFileSystemOptions Options(const ScopedTempDir& dir) {
    platform::HostFileSystemOptions options;
    options.drives = {{'C', dir.path().string(), true},
                      {'A', dir.path().string(), false},
                      {'M', (dir.path() / "no-medium").string(), true}};
    options.current_directory = dir.path().string();
    return options;
  }

  ScopedTempDir dir_;
  platform::PosixFileSystem host_;
  FaultFileSystem faults_;
  FileServices files_;
};

}  // namespace korvaxi::testing
