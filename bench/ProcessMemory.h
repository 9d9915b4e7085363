#pragma once
// The memory this process holds, read from the kernel and the allocator.

class ProcessMemory {
public:
    ProcessMemory() = delete;

    // Resident set size now, and its peak so far, in MB (0 where /proc is missing).
    static double resident_mb();
    static double peak_resident_mb();
    // Of the resident memory: pages of mapped files (the code of the program and its libraries)
    // and memory of the process's own (heaps, stacks, generated code), in MB.
    static double resident_file_mb();
    static double resident_anonymous_mb();
    // Bytes the C++ heap has handed out and not taken back, in MB.
    static double heap_in_use_mb();
};
