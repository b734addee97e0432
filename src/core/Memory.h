#pragma once

// How the program keeps its resident memory small over a long run in a classroom.
namespace Memory {

// Sets the C library's allocator up for the program: at most two heaps for all its threads (each
// heap keeps freed memory of its own), and blocks of a megabyte or more mapped on their own, so
// that they go back to the system when freed. Called before the program's threads start.
void setUp();

// Gives back to the system the memory that was freed but that the allocator keeps for later: whole
// free pages in the middle of its heaps, left where sounds and screens came and went.
void giveBackFreed();

} // namespace Memory
