#pragma once
// Reads the reminder table: comma-separated rows (no quoting; double quotes around a cell are
// stripped) of ID, title, text, small icon, large icon, type, firing condition and the delay in
// hours, after a title row. A bad row is named in `problems` and skipped; the rows around it load.
#include <string>
#include <vector>

struct ReminderRecord {
    std::string ID;
    std::string Title;
    std::string Text;
    std::string SmallIcon;
    std::string LargeIcon;
    std::string NotifType;
    std::string FireCond;
    float DelayTime = 0;  // hours
};

struct ReminderTable {
    std::vector<ReminderRecord> records;  // in table order, IDs unique
    std::vector<std::string> problems;    // one line per skipped row, naming its line number
};

ReminderTable ParseReminderTable(const std::string& csv);
