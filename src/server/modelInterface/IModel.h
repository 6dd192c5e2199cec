#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

// The base of the registered models: change notifications by property subset. A view asks for
// the notification name of a subset ("energy#maxEnergy#", "" for every property) and observes
// it; code that changes the model opens an edit, sets properties (each setter records its
// property) and closes the edit, which posts every registered subset whose properties all
// changed. Properties are numbered from 0 in the order the concrete class declares them.
// Main thread only; observers run inside update().
class IModel {
public:
    static constexpr std::int32_t kUndeclaredProperty = -1;

    // `propertyNames`: the properties the concrete class declares, in declaration order.
    IModel(std::string className, std::vector<std::string> propertyNames);
    virtual ~IModel();
    IModel(const IModel&) = delete;
    IModel& operator=(const IModel&) = delete;

    const std::string& modelClassName() const { return m_className; }

    // The class name, "#", then each property's index and "#": UserModel#5#2#. A name naming a
    // property the class does not declare is traced as an error and answered with a name that
    // is never posted.
    std::string getNotificationNameFromProperties(std::string_view properties);
    void beginEdit();
    // Records a change of the property during an edit; nothing outside one.
    void updateChangedList(std::string_view propertyName);
    // Closes the edit and posts each registered subset whose properties all changed in it.
    void update();

    // kUndeclaredProperty for a name the class does not declare.
    std::int32_t returnPropertyIndex(std::string_view propertyName) const;
    static bool isElement(std::int32_t index, const std::vector<std::int32_t>& list);

    bool isEditing() const { return m_editFlag; }
    const std::vector<std::string>& requestedSubsets() const { return m_requestedSubsets; }
    const std::vector<std::int32_t>& changedPropertyList() const { return m_changedPropertyList; }

private:
    struct Subset {
        std::string name;
        std::vector<std::int32_t> indices;
    };

    std::string m_className;
    std::map<std::string, std::int32_t, std::less<>> m_propertyMap;
    bool m_editFlag = false;
    std::vector<std::int32_t> m_propertyList;
    std::vector<std::int32_t> m_changedPropertyList; // ascending, duplicates kept
    std::vector<std::string> m_requestedSubsets; // in order of first registration
    std::vector<Subset> m_subsets; // the same, with their indices
};

} // namespace tessaly
