#pragma once
// Gives back the resident pages of a library's machine code while the process does not run it.

#include <QByteArray>
#include <QtGlobal>

// The software renderer's shader compiler (LLVM) runs only while shaders are compiled, at start
// and when something new is first drawn, yet the 45 MB or so of its code that it went through
// stay counted in the process's resident memory for the rest of the run. Letting those pages go
// changes nothing the library sees: executable mappings are clean copies of the file, and a page
// it runs again is mapped back from the system's file cache (or read from the file). Only the
// executable, non-writable mappings are let go; the library's data is not touched. Linux only;
// elsewhere nothing happens.
class IdleCode {
public:
    IdleCode() = delete;

    // The shader compiler's library, by a part of its file name ("libLLVM-15.so.1").
    static inline const QByteArray SHADER_COMPILER = QByteArrayLiteral("/libLLVM");
    // A longer map than this is not read (a process has a few thousand mappings at most).
    static constexpr qint64 MAX_MAPS_BYTES = 8 * 1024 * 1024;

    // Lets go of the resident pages of the executable mappings of the loaded library whose path
    // contains name_part, and returns how many bytes those mappings span (0 when no such
    // library is loaded). The library is kept loaded meanwhile, so any thread may call this.
    static qint64 release(const QByteArray& name_part);
};
