// A package tree on the disk for the planner's tests, removed again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

class PlanTree {
public:
  PlanTree() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            ("korvel-plan-" + std::string(test->test_suite_name()) + "-" + test->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~PlanTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  PlanTree(const PlanTree&) = delete;
  PlanTree& operator=(const PlanTree&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // Writes bytes to the file at relative (with "/" between folders), making its folders.
  void Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A package description in UTF-8 with its byte-order mark, as authors are told to write them.
  void Package(const std::string& folder, const std::string& markup) const {
    Write(folder + "/package.xml", "\xEF\xBB\xBF" + markup);
  }

private:
  std::filesystem::path root_;
};
