#include "base/queue.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Queue, ClosingEndsConsumersAfterTheyDrainIt) {
  base::Queue<int> q(2);
  EXPECT_TRUE(q.Push(1));
  EXPECT_TRUE(q.Push(2));
  q.Close();
  EXPECT_FALSE(q.Push(3));
  EXPECT_EQ(q.Pop(), 1);
  EXPECT_EQ(q.Pop(), 2);
  EXPECT_EQ(q.Pop(), std::nullopt);
}

TEST(Queue, StopEndsAProducerWaitingForRoom) {
  base::Queue<int> q(1);
  ASSERT_TRUE(q.Push(1));
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.request_stop();
  });
  EXPECT_FALSE(q.Push(2, stop.get_token()));
  stopper.join();
}
