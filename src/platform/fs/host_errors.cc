/*
 * Maps errno values to DOS codes through a fixed table, and turns the errno kept beside a code
 * back into words. Several errno values share one DOS code, so the errno is carried along to keep
 * the exact reason.
 */
#include "platform/fs/host_errors.h"

#include <cerrno>
#include <cstring>

namespace korvaxi::platform {
namespace {

struct ErrorRow {
  int error;
  DosCode code;
};

// Host errors and their DOS codes. Device troubles are critical errors: 150 plus the
// critical-error number (0 write-protected, 2 not ready, 12 general failure).
constexpr ErrorRow kErrorTable[] = {
    {ENOENT, kFileNotFound},  {ENOTDIR, kPathNotFound},    {ENAMETOOLONG, kPathNotFound},
    {ELOOP, kPathNotFound},   {EMFILE, kTooManyOpenFiles}, {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},  {EPERM, kAccessDenied},      {EEXIST, kAccessDenied},
    {EISDIR, kAccessDenied},  {ENOTEMPTY, kAccessDenied},  {EBUSY, kAccessDenied},
    {ETXTBSY, kAccessDenied}, {EINVAL, kAccessDenied},     {ENOSPC, kAccessDenied},
    {EDQUOT, kAccessDenied},  {EFBIG, kAccessDenied},      {EXDEV, kNotSameDevice},
    {EBADF, kInvalidHandle},  {EROFS, kWriteProtected},    {ENXIO, kNotReady},
    {ENODEV, kNotReady},      {ENOMEDIUM, kNotReady},      {ESTALE, kNotReady},
    {EIO, kGeneralFailure},
};

}  // namespace

DosCode DosCodeFromErrno(int error) {
  // ENOSPC and EACCES both give kAccessDenied here; only the errno beside it tells a full disk
  // from a missing permission.
  for (const ErrorRow& row : kErrorTable)
    if (row.error == error) return DosCode(row.code, error);
  return DosCode(kGeneralFailure, error);
}

std::string HostErrorText(DosCode code) {
  // strerror may reuse its buffer on a later call, so the words are copied into a string of their
  // own.
  return code.HostError() == 0 ? std::string() : std::string(std::strerror(code.HostError()));
}

}  // namespace korvaxi::platform
