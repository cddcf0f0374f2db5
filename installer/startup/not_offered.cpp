/*
 * Records what the package loader leaves out into NotOfferedList::Items, in the order it is told,
 * and writes such a list out as the JSON array "notOffered".
 */
#include "installer/startup/not_offered.h"

#include "sysinfo/json_text.h"

void NotOfferedList::PackageLeftOut(const std::u16string& fileName, const PackageNames& package,
                                    const std::u16string& reason) {
  // A whole-file item keeps command 0 with an empty name and path; command items count from 1, so
  // readers tell the two kinds apart by the number.
  Items.push_back({fileName, 0, {}, {}, reason, package});
}

void NotOfferedList::CommandLeftOut(const std::u16string& fileName, const PackageNames& package, int command,
                                    const std::u16string& name, const std::u16string& path,
                                    const std::u16string& reason) {
  Items.push_back({fileName, command, name, path, reason, package});
}

void WriteNotOffered(std::string& out, const std::vector<NotOffered>& items, const char* indent) {
  using namespace json;
  // Every item gives the same seven fields, whole-file items too.
  Objects(
      out, "notOffered", items,
      [&](const NotOffered& item) {
        Text(out, "file", item.File);
        Number(out, "command", item.Command);
        Text(out, "id", item.Package.Id);
        TextOrNull(out, "group", item.Package.Group);
        Text(out, "name", item.Name);
        Text(out, "path", item.Path);
        Text(out, "reason", item.Reason);
      },
      indent);
}
