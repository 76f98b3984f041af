// The S-meter's resolution as its readings show it: the smallest difference between two
// readings seen so far. Readings less than one step apart cannot be told apart.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace zetl {

class TMeterStep {
 public:
  void Note(double db) {
    for (const double seen : Seen_) {
      const double gap = std::abs(db - seen);
      if (gap > 1e-9 && (StepDb_ == 0 || gap < StepDb_)) StepDb_ = gap;
    }
    if (std::find(Seen_.begin(), Seen_.end(), db) == Seen_.end()) Seen_.push_back(db);
  }
  // 0 while fewer than two readings differ.
  double Db() const { return StepDb_; }

 private:
  std::vector<double> Seen_;  // each distinct reading once
  double StepDb_ = 0;
};

}  // namespace zetl
