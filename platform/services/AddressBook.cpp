/*
 * Supplies the address book and the message composers, each from an installed factory if there is
 * one and otherwise from a built-in choice driven by one developer setting. When that setting
 * names a usable path, the book is read from that file and the composers write to an outbox file.
 * Without it the book is empty and every message fails. The factories are process-wide, and each
 * call to create() consults them afresh.
 */
#include "services/AddressBook.h"

#include "foundation/ApplicationHome.h"
#include "foundation/ConsoleLog.h"
#include "foundation/FileUtils.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"
#include "foundation/StringUtils.h"
#include "foundation/UserDefaults.h"

#include <atomic>
#include <fstream>

namespace tessaly {

namespace {

// Returns a reference so that installFactory() can swap the stored function in place. It starts
// empty, and an empty std::function tests false, which is how create() knows to use the built-in
// book.
AddressBook::Factory& installedBookFactory()
{
    static AddressBook::Factory factory;
    return factory;
}

MessageComposer::Factory& installedComposerFactory()
{
    static MessageComposer::Factory factory;
    return factory;
}

// The contacts file the developer setting names inside the application home, when it is set.
std::optional<std::filesystem::path> developerContactsFile()
{
    auto home = ApplicationHome::current();
    auto name = UserDefaults::standardUserDefaults()->stringForKey(AddressBook::kContactsFileSetting);
    if (!home || !name || name->empty())
        return std::nullopt;
    // The setting is joined to the home folder through safeJoin; a name it refuses is logged and
    // then treated as if the setting were absent.
    auto joined = safeJoin(home->root(), *name);
    if (!joined) {
        ConsoleLog::warning("contacts file setting ignored: " + joined.error());
        return std::nullopt;
    }
    return *joined;
}

// Gives an empty list when the value is not an array, and drops items that are not strings instead
// of failing the whole entry.
std::vector<std::string> textsOf(const Value& list)
{
    std::vector<std::string> texts;
    if (list.isArray())
        for (const auto& item : list.items())
            if (item.isString())
                texts.push_back(item.asString());
    return texts;
}

// Composers where the device has no mail or message account: nothing can be sent, and a composer
// shown anyway fails at once.
class NoAccountComposer final : public MessageComposer {
public:
    bool canSendMail() const override { return false; }
    bool canSendText() const override { return false; }
    std::uint64_t presentMail(const MailDraft&, MailDone done) override
    {
        // Even a zero delay goes through the run loop, so the caller has the handle before the
        // result arrives.
        RunLoop::main().performAfterDelay(0, [done] { done(MailResult::Failed); });
        return nextHandle();
    }
    std::uint64_t presentText(const TextDraft&, TextDone done) override
    {
        RunLoop::main().performAfterDelay(0, [done] { done(TextResult::Failed); });
        return nextHandle();
    }
    void dismiss(std::uint64_t) override { }
};

// Composers of a developer's local set-up (a contacts file is set): each message is appended to
// "outbox.txt" in the application home and reported sent.
class OutboxComposer final : public MessageComposer {
public:
    explicit OutboxComposer(std::filesystem::path outbox)
        : m_outbox(std::move(outbox))
    {
    }
    bool canSendMail() const override { return true; }
    bool canSendText() const override { return true; }
    std::uint64_t presentMail(const MailDraft& draft, MailDone done) override
    {
        std::string to = joined(draft.toRecipients), bcc = joined(draft.bccRecipients);
        // The line is written at once and only the report is delayed. It records recipients and
        // subject; the body and the attachment are left out.
        bool written = append("mail to=" + to + " bcc=" + bcc + " subject=" + draft.subject);
        RunLoop::main().performAfterDelay(
            0, [done, written] { done(written ? MailResult::Sent : MailResult::Failed); });
        return nextHandle();
    }
    std::uint64_t presentText(const TextDraft& draft, TextDone done) override
    {
        bool written = append("text to=" + joined(draft.recipients));
        RunLoop::main().performAfterDelay(
            0, [done, written] { done(written ? TextResult::Sent : TextResult::Failed); });
        return nextHandle();
    }
    void dismiss(std::uint64_t) override { }

private:
    // Puts commas between items only: "a" and "b" give "a,b", and an empty list gives an empty
    // text.
    static std::string joined(const std::vector<std::string>& items)
    {
        std::string text;
        for (const auto& item : items)
            text += (text.empty() ? "" : ",") + item;
        return text;
    }
    bool append(const std::string& line) const
    {
        // Append mode creates the file when needed and keeps earlier lines. If opening fails, the
        // write does nothing and the stream tests false, which the callers report as Failed.
        std::ofstream out(m_outbox, std::ios::app);
        out << line << '\n';
        return bool(out);
    }

    std::filesystem::path m_outbox;
};

} // namespace

std::optional<AddressBookPerson> AddressBook::personWithRecordID(int recordID) const
{
    // The list is a temporary copy that lives as long as the loop, so the person is returned by
    // value. If two people share an id, the first in book order wins.
    for (auto& person : allPeople())
        if (person.recordID == recordID)
            return person;
    return std::nullopt;
}

std::vector<AddressBookPerson> AddressBook::peopleWithName(const std::string& name) const
{
    std::vector<AddressBookPerson> found;
    for (auto& person : allPeople()) {
        // The full name is the first and last name with one space, so "ann lee" finds Ann Lee. The
        // three tests share one condition, so a person matching several of them is still added
        // once.
        std::string full = person.firstName + " " + person.lastName;
        if (equalsIgnoringCase(person.firstName, name) || equalsIgnoringCase(person.lastName, name)
            || equalsIgnoringCase(full, name))
            found.push_back(person);
    }
    return found;
}

std::shared_ptr<AddressBook> AddressBook::create()
{
    // An installed factory takes precedence, and the developer setting is then not looked at.
    if (auto& factory = installedBookFactory())
        return factory();
    std::vector<AddressBookPerson> people;
    if (auto file = developerContactsFile()) {
        auto read = readContactsFile(*file);
        if (read)
            people = std::move(*read);
        else
            ConsoleLog::warning("contacts file not read: " + read.error());
    }
    // A contacts file that cannot be read costs only a warning; the caller still gets a book, with
    // nobody in it.
    return std::make_shared<ListedAddressBook>(std::move(people));
}

AddressBook::Factory AddressBook::installFactory(Factory factory)
{
    // Handing back the previous factory lets a caller put it back later.
    return std::exchange(installedBookFactory(), std::move(factory));
}

Result<std::vector<AddressBookPerson>> AddressBook::readContactsFile(const std::filesystem::path& file)
{
    auto list = PropertyList::fromFile(file);
    if (!list)
        return Result<std::vector<AddressBookPerson>>::failure(list.error());
    if (!list->isArray())
        return Result<std::vector<AddressBookPerson>>::failure("contacts file is not a list of people");
    std::vector<AddressBookPerson> people;
    for (const auto& entry : list->items()) {
        // One bad entry does not spoil the file; only a file that cannot be parsed, or whose top
        // level is not an array, is a failure.
        if (!entry.isDictionary() || !entry["id"].isInteger())
            continue;
        AddressBookPerson person;
        person.recordID = int(entry["id"].asInt());
        person.firstName = entry["firstName"].asString();
        person.lastName = entry["lastName"].asString();
        // A phone needs a text number to be kept. Its label is taken along without being checked
        // against the known labels.
        if (entry["phones"].isArray())
            for (const auto& phone : entry["phones"].items())
                if (phone.isDictionary() && phone["number"].isString())
                    person.phones.emplace_back(phone["label"].asString(), phone["number"].asString());
        person.emails = textsOf(entry["emails"]);
        if (entry["photo"].isString()) {
            // The photo path is relative to the contacts file's own folder, not to the application
            // home. If the join or the read fails, the thumbnail stays unset and the person is
            // still listed.
            auto path = safeJoin(file.parent_path(), entry["photo"].asString());
            if (path)
                if (auto bytes = readFile(*path))
                    person.thumbnail = std::move(*bytes);
        }
        people.push_back(std::move(person));
    }
    return people;
}

std::shared_ptr<MessageComposer> MessageComposer::create()
{
    if (auto& factory = installedComposerFactory())
        return factory();
    auto home = ApplicationHome::current();
    // Only the setting is checked here; the contacts file is not read, so a file with broken
    // contents still selects the outbox.
    if (home && developerContactsFile())
        return std::make_shared<OutboxComposer>(home->root() / "outbox.txt");
    return std::make_shared<NoAccountComposer>();
}

MessageComposer::Factory MessageComposer::installFactory(Factory factory)
{
    return std::exchange(installedComposerFactory(), std::move(factory));
}

// One counter serves all composers, so handles from different composers do not collide. The first
// handle is 1.
std::uint64_t MessageComposer::nextHandle()
{
    static std::atomic<std::uint64_t> next { 1 };
    return next++;
}

} // namespace tessaly
