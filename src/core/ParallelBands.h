#pragma once

#include <QtGlobal>
#include <functional>

// Splits [0, count) into a few contiguous bands and runs `work(begin, end)` on each, on the
// global thread pool and the calling thread at once; returns when all are done. For
// memory-bound passes over whole-screen buffers, where one core leaves the rest idle.
namespace ParallelBands {

// `minimum` is the smallest band worth a thread of its own.
void run(qsizetype count, qsizetype minimum,
         const std::function<void(qsizetype begin, qsizetype end)>& work);

// Writes one byte into every page of `data` so that the kernel maps them all now, in
// parallel, instead of one fault at a time in the middle of a later copy. The bytes'
// contents are undefined afterwards.
void touchPages(uchar* data, qsizetype bytes);

} // namespace ParallelBands
