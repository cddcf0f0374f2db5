// The settings element of the settings document, as StartUp reads it.
#pragma once

#include "installer/startup/start_up.h"
#include "xml/XMLLibLite.h"

// Gives StartUp the attributes of one XML element and of its direct children by index; it holds
// only a reference to the element.
class XmlSettings final : public StartUpSettings {
public:
  // element is not owned and must outlive this view.
  explicit XmlSettings(TXMLNode& element) : element_(element) {}

  std::u16string ValueOf(const std::u16string& attribute, const std::u16string& fallback) const override {
    return element_.Attributes.ValueOf(attribute, fallback);
  }
  // The node's own count, made unsigned; Child checks every index against it.
  std::size_t ChildCount() const override { return static_cast<std::size_t>(element_.ChildCount()); }
  std::u16string ChildName(std::size_t i) const override {
    const TXMLNode* child = Child(i);
    return child ? child->Name : std::u16string();
  }
  std::u16string ChildValueOf(std::size_t i, const std::u16string& attribute,
                              const std::u16string& fallback) const override {
    TXMLNode* child = Child(i);
    return child ? child->Attributes.ValueOf(attribute, fallback) : fallback;
  }

private:
  // An index past the last child gives null, so ChildName returns an empty name and ChildValueOf
  // returns the fallback instead of reading outside the children.
  TXMLNode* Child(std::size_t i) const {
    return i < ChildCount() ? element_.Children.Get(static_cast<int>(i)) : nullptr;
  }
  TXMLNode& element_;
};
