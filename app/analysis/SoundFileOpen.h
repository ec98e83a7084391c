#pragma once
// libsndfile's open, safe on any thread: libsndfile keeps the reason an open failed in one place
// for the whole process, which an open on another thread overwrites (a missing file's reason
// would read "No Error." in a run of many files), so the open and the reading of its reason go
// together under one lock. Opening reads a file's header only: the lock is held briefly.

#include <sndfile.h>

#include <string>

namespace ppm {

// The open file, or nullptr with reason saying why it could not be opened.
SNDFILE* OpenSoundFile(const std::string& path, SF_INFO& info, std::string& reason);
// The same of a file's bytes read through libsndfile's virtual I/O; io and user outlive the file.
SNDFILE* OpenSoundBytes(SF_VIRTUAL_IO& io, void* user, SF_INFO& info, std::string& reason);

}  // namespace ppm
