// Helpers shared by the virtual file operations. Callers of virtual files
// use fileaccess/vfile.h only.
#pragma once

#include <cstdint>

#include "fileaccess/vfile.h"

// The entry for a handle, or nullptr when the handle is not 0 or 1.
VfileEntry* vfile_entry(int handle);

// Marks the entry free and forgets its file, name and copy.
void vfile_free_entry(VfileEntry* e);

// Whether the entry holds an in-memory copy (open or kept) in the block.
bool vfile_memory_copy(const VfileEntry& e);

// Copies between the program and the block at a linear address.
void vfile_to_block(uint32_t address, const void* bytes, int n);
void vfile_from_block(uint32_t address, void* buffer, int n);

// Records the name in the entry (an empty name when it does not fit).
void vfile_store_name(VfileEntry* e, const char* name);
