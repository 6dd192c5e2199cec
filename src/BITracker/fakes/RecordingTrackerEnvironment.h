/*
 * Stands in for the environment in tests: each getter returns a public field's value and appends
 * its own name to calls, so a test can set values beforehand and check afterwards what was read,
 * how often and in what order.
 */
#pragma once

#include "BITracker/BITrackerEnvironment.h"

#include <string>
#include <vector>

namespace tessaly {

// An environment whose values a test sets, recording which getters were asked.
class RecordingTrackerEnvironment : public BITrackerEnvironment {
public:
    std::string getBIURL() override { return record("getBIURL", biURL); }
    std::string getBILangCode() override { return record("getBILangCode", biLangCode); }
    std::string getBIAppTag() override { return record("getBIAppTag", biAppTag); }
    // Does its own recording because record() returns text and this value is a number.
    std::int32_t getBILogThreshold() override
    {
        calls.push_back("getBILogThreshold");
        return biLogThreshold;
    }
    std::string getUserId() override { return record("getUserId", userId); }
    std::string getAppVersion() override { return record("getAppVersion", appVersion); }

    int callCount(const std::string& name) const
    {
        int count = 0;
        for (const std::string& call : calls)
            count += call == name ? 1 : 0;
        return count;
    }

    std::string biURL = "http://127.0.0.1:1/bi/track?";
    std::string biLangCode = "zh_CN";
    std::string biAppTag = "tessaly_cn";
    // At 2, TrackerWrapper lets through both priorities, 1 and 2; with 1 it would refuse the
    // categories of its table.
    std::int32_t biLogThreshold = 2;
    std::string userId = "1001";
    std::string appVersion = "1.4.2";
    std::vector<std::string> calls;

private:
    std::string record(const char* name, const std::string& value)
    {
        calls.push_back(name);
        return value;
    }
};

} // namespace tessaly
