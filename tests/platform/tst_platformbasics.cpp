/*
 * Exercises the building blocks for running work on time and on the right thread, and with them
 * the log's text and the check for private folders. The queue and timer tests use real threads and
 * real time: tasks record into shared variables, and an empty sync or a bounded wait lets the test
 * thread read them once the work is done. The virtual scheduler tests need no waiting, since time
 * there moves only when advance is called. Checks made inside tasks mostly set flags that are
 * verified afterwards on the test's own thread.
 */
#include "platform/DispatchTimer.h"
#include "platform/Logger.h"
#include "platform/MainThread.h"
#include "platform/SerialQueue.h"
#include "platform/VirtualScheduler.h"
#include "platform/files/PrivateFolder.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvel;

class TestPlatformBasics : public QObject {
    Q_OBJECT
private slots:
    void serialQueueRunsInOrderOnItsThread();
    void serialQueueSyncFromItsOwnThreadRunsInline();
    void serialQueueSyncRunsAloneAndAfterEarlierTasks();
    void serialQueueSyncKnowsItsQueueWhenNested();
    void serialQueueDelayedTasksRunByDeadline();
    void serialQueueDestructionRunsDueTasksAndDropsDelayed();
    void dispatchTimerTicksAndStopsOnCancel();
    void virtualSchedulerRunsDueTasksInTimeOrder();
    void virtualSchedulerCancelAndNestedScheduling();
    void mainThreadHopDropsCallsForDeletedReceivers();
    void loggerWritesMessagesLiterally();
    void privateFolderRefusalNamesItsPath_data();
    void privateFolderRefusalNamesItsPath();
};

void TestPlatformBasics::serialQueueRunsInOrderOnItsThread()
{
    SerialQueue queue(QStringLiteral("quorvel.test"));
    std::vector<int> order;
    std::atomic<bool> onQueue{true};
    // The index is captured by value because the loop changes it while tasks wait. The vector
    // needs no lock: the queue's tasks are its only users until the sync below.
    for (int i = 0; i < 100; ++i)
        queue.async([&, i] {
            order.push_back(i);
            if (!queue.isCurrent() || SerialQueue::current() != &queue)
                onQueue = false;
        });
    // An empty task as a barrier: sync returns only after the hundred tasks posted before it, so
    // reading the vector afterwards is no race.
    queue.sync([] {});
    QCOMPARE(order.size(), size_t(100));
    for (int i = 0; i < 100; ++i)
        QCOMPARE(order[size_t(i)], i);
    QVERIFY(onQueue);
    QVERIFY(!queue.isCurrent());
    QCOMPARE(queue.label(), QStringLiteral("quorvel.test"));
}

void TestPlatformBasics::serialQueueSyncFromItsOwnThreadRunsInline()
{
    SerialQueue queue(QStringLiteral("quorvel.test"));
    int value = 0;
    // The inner call is made from within the queue's own task. Waiting for its turn would mean
    // waiting for the task that makes the call, a deadlock, so it has to run at once.
    queue.sync([&] { queue.sync([&] { value = 42; }); });
    QCOMPARE(value, 42);
}

void TestPlatformBasics::serialQueueSyncRunsAloneAndAfterEarlierTasks()
{
    // Callers that find the queue idle run their task on their own thread:
    // never beside another of its tasks, never before one posted earlier.
    SerialQueue queue(QStringLiteral("quorvel.test"));
    constexpr int callers = 4;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> overtook{false};
    int ran[callers] = {}; // touched by the queue's tasks only
    // Wraps a task so that overlap shows: fetch_add returns the count before the addition, and
    // anything but 0 means another task is still between the two counters.
    auto alone = [&](auto &&work) {
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        work();
        std::this_thread::yield(); // room for another to start meanwhile
        inside.fetch_sub(1);
    };
    std::vector<std::thread> threads;
    for (int caller = 0; caller < callers; ++caller)
        threads.emplace_back([&, caller] {
            int posted = 0;
            for (int i = 0; i < 3000; ++i) {
                // Of the 3000 rounds, the 1000 multiples of 3 post a counted task. The 286
                // multiples of 7 that are left post a delayed one, and the other 1714 call sync.
                if (i % 3 == 0) {
                    ++posted;
                    queue.async([&, caller] { alone([&] { ++ran[caller]; }); });
                } else if (i % 7 == 0) {
                    queue.asyncAfter(0.0005, [&] { alone([] {}); });
                } else {
                    // The value of posted is copied at the time of the call. This caller's earlier
                    // tasks must all have run by then, and it can post no more while it waits, so
                    // its own counter must match exactly.
                    queue.sync([&, caller, posted] {
                        alone([&] {
                            if (ran[caller] != posted)
                                overtook = true;
                        });
                    });
                }
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    // Comes after the joins, when nobody posts any more: once it returns, each counted task has
    // run and the plain ints can be read here.
    queue.sync([] {});
    QVERIFY(!overlapped);
    QVERIFY(!overtook);
    for (int caller = 0; caller < callers; ++caller)
        QCOMPARE(ran[caller], 1000);
}

void TestPlatformBasics::serialQueueSyncKnowsItsQueueWhenNested()
{
    SerialQueue outer(QStringLiteral("quorvel.outer"));
    SerialQueue inner(QStringLiteral("quorvel.inner"));
    bool seen = false;
    outer.sync([&] {
        QVERIFY(outer.isCurrent());
        // While the inner task runs, the outer queue is not current, although its task is still
        // waiting further up the stack.
        inner.sync([&] {
            seen = SerialQueue::current() == &inner && !outer.isCurrent();
            inner.sync([] {}); // its own queue again: inline, no deadlock
        });
        // The inner sync must put the previous queue back, not clear it.
        QCOMPARE(SerialQueue::current(), &outer);
    });
    QVERIFY(seen);
    QVERIFY(!outer.isCurrent());
    QCOMPARE(SerialQueue::current(), nullptr);
}

void TestPlatformBasics::serialQueueDelayedTasksRunByDeadline()
{
    SerialQueue queue(QStringLiteral("quorvel.test"));
    std::mutex mutex;
    std::vector<int> order;
    // Locked because the test thread polls the vector while tasks may still append to it.
    auto record = [&](int n) {
        std::lock_guard lock(mutex);
        order.push_back(n);
    };
    // Posted in the reverse of the order in which they fall due: 60 ms, 30 ms, then at once. The
    // result 1, 2, 3 therefore comes from the deadlines and not from the order of posting.
    queue.asyncAfter(0.06, [&] { record(3); });
    queue.asyncAfter(0.03, [&] { record(2); });
    queue.async([&] { record(1); });
    // The macro evaluates the lambda again at each poll, so the lock is held only for a moment and
    // the tasks can get in between.
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            std::lock_guard lock(mutex);
            return order.size();
        }(),
        size_t(3), 5000);
    QCOMPARE(order, (std::vector<int>{1, 2, 3}));
}

void TestPlatformBasics::serialQueueDestructionRunsDueTasksAndDropsDelayed()
{
    // Declared outside the block so that it outlives the queue, whose destructor still runs tasks
    // that write to it.
    std::atomic<int> ran{0};
    {
        SerialQueue queue(QStringLiteral("quorvel.test"));
        // The sleep keeps the second task waiting when the destructor begins. The expected 2 means
        // both ran; 102 would mean that the delayed one ran as well.
        queue.async([&] {
            QThread::msleep(20);
            ++ran;
        });
        queue.async([&] { ++ran; });
        queue.asyncAfter(30.0, [&] { ran += 100; });
    }
    QCOMPARE(ran.load(), 2);
}

void TestPlatformBasics::dispatchTimerTicksAndStopsOnCancel()
{
    SerialQueue queue(QStringLiteral("quorvel.video"));
    std::atomic<int> ticks{0};
    std::atomic<bool> wrongThread{false};
    // Declared after the queue it ticks on, so it is destroyed first.
    DispatchTimer timer(queue, 1.0 / 100.0, 0.002, [&] {
        if (!queue.isCurrent())
            wrongThread = true;
        ++ticks;
    });
    QVERIFY(!timer.isRunning());
    timer.start();
    QVERIFY(timer.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(ticks.load() >= 5, 5000);
    timer.cancel();
    // Read straight after cancel, and it must be the final count. The 50 ms that follow would hold
    // five more ticks of 10 ms, and the sync lets anything still queued run before the comparison.
    const int afterCancel = ticks.load();
    QThread::msleep(50);
    queue.sync([] {});
    QCOMPARE(ticks.load(), afterCancel);
    QVERIFY(!wrongThread);
}

void TestPlatformBasics::virtualSchedulerRunsDueTasksInTimeOrder()
{
    VirtualScheduler scheduler(10.0);
    std::vector<QString> log;
    scheduler.schedule(0.6, [&] { log.push_back(QStringLiteral("b@%1").arg(scheduler.now())); });
    scheduler.schedule(0.5, [&] { log.push_back(QStringLiteral("a@%1").arg(scheduler.now())); });
    scheduler.schedule(0.6, [&] { log.push_back(QStringLiteral("c@%1").arg(scheduler.now())); });
    scheduler.advance(0.4);
    QVERIFY(log.empty());
    QCOMPARE(scheduler.now(), 10.4);
    // Goes from 10.4 to 10.7 and passes 10.5 and 10.6 on the way. Inside a task, now() gives the
    // time that task was due, not the end of the advance, and tasks due at the same time run in
    // the order they were scheduled.
    scheduler.advance(0.3);
    QCOMPARE(log, (std::vector<QString>{"a@10.5", "b@10.6", "c@10.6"}));
    QCOMPARE(scheduler.now(), 10.7);
    QCOMPARE(scheduler.pendingCount(), 0);
}

void TestPlatformBasics::virtualSchedulerCancelAndNestedScheduling()
{
    VirtualScheduler scheduler;
    int debounced = 0;
    // The first edit cancels this 0, which no task holds, so cancel has to accept it.
    Scheduler::TaskID pending = 0;
    // A 0.5 s debounce: each edit replaces the pending save.
    auto edit = [&] {
        scheduler.cancel(pending);
        pending = scheduler.schedule(0.5, [&] { ++debounced; });
    };
    // The first save is due at 0.5. The edit at 0.3 moves it to 0.8, so nothing has run at 0.6 and
    // exactly one save has run at 0.9.
    edit();
    scheduler.advance(0.3);
    edit();
    scheduler.advance(0.3);
    QCOMPARE(debounced, 0);
    scheduler.advance(0.3);
    QCOMPARE(debounced, 1);

    int polls = 0;
    // Captures itself by reference so that each run can schedule the next; the variable has to
    // live as long as the scheduler is advanced.
    std::function<void()> poll = [&] {
        ++polls;
        scheduler.schedule(1.0, poll);
    };
    scheduler.schedule(1.0, poll);
    // Runs at 1, 2 and 3, with the next due at 4. Tasks scheduled during an advance still run in
    // that same advance when they fall due within it.
    scheduler.advance(3.5);
    QCOMPARE(polls, 3);
    scheduler.cancel(12345); // unknown ids are ignored
}

void TestPlatformBasics::mainThreadHopDropsCallsForDeletedReceivers()
{
    SerialQueue queue(QStringLiteral("quorvel.test"));
    QObject alive;
    auto *doomed = new QObject;
    std::atomic<int> ranOnMain{0};
    std::atomic<int> ranForDoomed{0};
    Qt::HANDLE mainThread = QThread::currentThreadId();
    // The main thread does not return to its event loop before the delete below, so both calls are
    // still waiting when one receiver goes.
    queue.sync([&] {
        runOnMainThread(&alive, [&] {
            if (QThread::currentThreadId() == mainThread)
                ++ranOnMain;
        });
        runOnMainThread(doomed, [&] { ++ranForDoomed; });
    });
    delete doomed;
    QTRY_COMPARE(ranOnMain.load(), 1);
    // One more round of events gives a call kept for the deleted receiver the chance to run before
    // the zero is checked.
    QCoreApplication::processEvents();
    QCOMPARE(ranForDoomed.load(), 0);
}

void TestPlatformBasics::loggerWritesMessagesLiterally()
{
    QStringList lines;
    Logger::setSink([&](const QString &line) { lines << line; });
    // These are markers that printf or QString::arg would act on; they have to come out as they
    // went in.
    Logger::log(QStringLiteral("could not open %s %n %1"));
    Logger::logWithPrefix(QString::fromLatin1(Logger::cameraErrorPrefix), QStringLiteral("busy 100%"));
    // The sink refers to the local list, so it is taken out before the list goes out of scope.
    Logger::setSink({});
    QCOMPARE(lines,
             (QStringList{QStringLiteral("Quorvel: could not open %s %n %1"),
                          QStringLiteral("Quorvel camera error: busy 100%")}));
}

void TestPlatformBasics::privateFolderRefusalNamesItsPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "runtime";
    // If the message were filled in by chained arg calls, the mode would land in the path's own
    // %1.
    QTest::newRow("markers in the path") << "run%1time%2";
}

// The path a refusal names is the path, whatever markers it holds.
void TestPlatformBasics::privateFolderRefusalNamesItsPath()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(QDir().mkdir(path));
    // Sets 0755 explicitly, because the mode mkdir leaves depends on the process's umask and the
    // message quotes the number.
    QVERIFY(QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
    QString error;
    QVERIFY(!files::checkPrivateFolder(path, &error));
    QCOMPARE(error,
             path + QStringLiteral(" is open to other users (mode 0755); remove it or make it private (chmod 700)"));
}

// The QCoreApplication made here also provides the event loop that calls to the main thread need.
QTEST_GUILESS_MAIN(TestPlatformBasics)
#include "tst_platformbasics.moc"
