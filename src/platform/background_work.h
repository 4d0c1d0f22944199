// Work done on a thread of its own while the frames go on: reading and
// decoding what a screen will draw or play a little later, handing memory
// back to the system. The pieces run one at a time, in the order handed; the
// thread starts when work arrives and ends when none is left, so an idle
// program has none. A piece works only on what it was handed (its own copies
// and buffers), calls no GL or AL, and never ends the program: a failure is
// left in what it hands back, and the main thread stops where it takes it.
#pragma once
#include <functional>
#include <memory>

struct BackgroundJob;

// Hands `work` to the thread; done at once, here, when no thread can be had.
std::shared_ptr<BackgroundJob> runInBackground(std::function<void()> work);
// The work has ended: what it wrote may be read.
bool backgroundJobDone(const BackgroundJob &job);
// Waits until the work has ended.
void waitForBackgroundJob(const BackgroundJob &job);
