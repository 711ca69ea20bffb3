#pragma once
// The host's ribbon framework: the ribbon shows a tab for every ribbon tab
// of the loaded menu groups, named "<GROUP>.<UID>"; one tab is active.
#include <string>
#include <vector>

#include "kovex/kovex.h"

namespace Brindel::Windows {

struct RibbonPanel {
  std::u16string Id;     // the panel's UID
  std::u16string Title;
};

class KOVEX_API RibbonTab {
 public:
  const std::u16string& Id() const { return id_; }
  const std::u16string& Title() const { return title_; }
  const std::vector<RibbonPanel>& Panels() const { return panels_; }

 private:
  friend struct RibbonAccess;
  std::u16string id_, title_;
  std::vector<RibbonPanel> panels_;
};

class KOVEX_API RibbonControl {
 public:
  // The tabs of the loaded menu groups, in the order loaded (each valid
  // until its group is unloaded).
  std::vector<const RibbonTab*> Tabs() const;
  // The tab of an id (any letter case), or null.
  const RibbonTab* FindTab(const std::u16string& id) const;
  // The active tab (null when none is); making a tab active prints one line
  // when the active tab changes. False for a tab the ribbon does not show.
  const RibbonTab* ActiveTab() const;
  bool SetActiveTab(const RibbonTab* tab);
};

class KOVEX_API ComponentManager {
 public:
  // The ribbon, or null while the framework is not available.
  static RibbonControl* Ribbon();
};

}  // namespace Brindel::Windows
