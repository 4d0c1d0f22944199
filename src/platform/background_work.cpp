#include "platform/background_work.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

struct BackgroundJob {
    std::function<void()> work;
    bool done = false; // guarded by the queue's lock
};

namespace {

// Made once and never destroyed: the thread may still wait on it while the
// program ends.
struct Queue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<BackgroundJob>> jobs;
    bool running = false; // a thread exists
};

Queue &queue()
{
    static Queue &q = *new Queue;
    return q;
}

void runJobs()
{
    Queue &q = queue();
    std::unique_lock<std::mutex> lock(q.lock);
    while (!q.jobs.empty()) {
        const std::shared_ptr<BackgroundJob> job = q.jobs.front();
        q.jobs.pop_front();
        lock.unlock();
        job->work();
        job->work = nullptr; // what it held goes with it, here
        lock.lock();
        job->done = true;
        q.changed.notify_all();
    }
    q.running = false;
}

} // namespace

std::shared_ptr<BackgroundJob> runInBackground(std::function<void()> work)
{
    auto job = std::make_shared<BackgroundJob>();
    job->work = std::move(work);
    Queue &q = queue();
    {
        std::lock_guard<std::mutex> lock(q.lock);
        q.jobs.push_back(job);
        if (q.running) return job;
        try {
            std::thread(runJobs).detach();
            q.running = true;
            return job;
        } catch (const std::system_error &) {
            q.jobs.pop_back(); // no thread to be had: done here and now
        }
    }
    job->work();
    job->work = nullptr;
    std::lock_guard<std::mutex> lock(q.lock);
    job->done = true;
    return job;
}

bool backgroundJobDone(const BackgroundJob &job)
{
    std::lock_guard<std::mutex> lock(queue().lock);
    return job.done;
}

void waitForBackgroundJob(const BackgroundJob &job)
{
    Queue &q = queue();
    std::unique_lock<std::mutex> lock(q.lock);
    q.changed.wait(lock, [&] { return job.done; });
}
