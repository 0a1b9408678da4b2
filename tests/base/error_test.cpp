#include "base/error.h"

#include <gtest/gtest.h>

#include "base/result.h"

namespace {

const base::Error ErrThing = base::Error::Sentinel("thing went wrong");

struct Code {
  int value;
};

base::Result<int> failing() { return base::Wrap(ErrThing, "inner"); }

base::Result<int> usesTry() {
  int v = TRY(failing());
  return v + 1;
}

base::Status voidTry(bool fail) {
  TRY(fail ? base::Status(ErrThing) : base::Ok());
  return base::Ok();
}

TEST(Error, WrapKeepsSentinelAndReadsAsOperationColonCause) {
  base::Error err = base::Wrap(base::Wrap(ErrThing, "inner"), "outer");
  EXPECT_EQ(err.Text(), "outer: inner: thing went wrong");
  EXPECT_TRUE(base::Is(err, ErrThing));
  // Identity, not text, decides.
  EXPECT_FALSE(base::Is(err, base::Error("thing went wrong")));
}

TEST(Error, SeveralCausesAreAllReachable) {
  const base::Error other = base::Error::Sentinel("other");
  base::Error err = base::Error::WithCauses("a; b", {ErrThing, base::Wrap(other, "x")});
  EXPECT_TRUE(base::Is(err, ErrThing));
  EXPECT_TRUE(base::Is(err, other));
}

TEST(Error, PayloadAndTimeoutAreFoundThroughTheChain) {
  base::Error coded = base::Error::WithPayload("code 3", Code{3});
  base::Error err = base::Wrap(coded, "connect");
  ASSERT_NE(base::As<Code>(err), nullptr);
  EXPECT_EQ(base::As<Code>(err)->value, 3);
  EXPECT_EQ(base::As<int>(err), nullptr);
  EXPECT_FALSE(base::IsTimeout(err));
  EXPECT_TRUE(base::IsTimeout(base::Wrap(base::Error::Timeout("read: i/o timeout"), "x")));
}

TEST(Result, TryReturnsTheErrorUnchanged) {
  auto r = usesTry();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::Is(r.error(), ErrThing));
  EXPECT_TRUE(voidTry(false).ok());
  EXPECT_FALSE(voidTry(true).ok());
}

}  // namespace
