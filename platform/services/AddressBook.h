#pragma once

#include "foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

// One person of the device's address book.
struct AddressBookPerson {
    // Labels of the phone numbers a message can go to; any other label is kept but not used.
    static constexpr const char* kMainLabel = "main";
    static constexpr const char* kMobileLabel = "mobile";
    static constexpr const char* kIPhoneLabel = "iPhone";

    int recordID = 0;
    std::string firstName;
    std::string lastName;
    std::vector<std::pair<std::string, std::string>> phones; // label, number, in the book's order
    std::vector<std::string> emails;
    std::optional<std::vector<std::uint8_t>> thumbnail; // PNG bytes
};

// The device's address book: a snapshot of its people. Main thread only.
class AddressBook {
public:
    // The user-defaults key of the developer setting that points the address book at a contacts
    // file, a path inside the application home.
    static constexpr const char* kContactsFileSetting = "DeveloperContactsFile";

    virtual ~AddressBook() = default;

    virtual std::vector<AddressBookPerson> allPeople() const = 0;
    virtual std::optional<AddressBookPerson> personWithRecordID(int recordID) const;
    // People whose first, last or full name equals the name, ignoring case; book order.
    virtual std::vector<AddressBookPerson> peopleWithName(const std::string& name) const;
    virtual int personCount() const { return int(allPeople().size()); }

    // A book made by the installed factory; without one, the book of the contacts file named by
    // the developer setting, or an empty book when there is none.
    static std::shared_ptr<AddressBook> create();
    using Factory = std::function<std::shared_ptr<AddressBook>()>;
    // Installs a factory and answers the previous one; an empty one goes back to the platform's.
    static Factory installFactory(Factory factory);

    // The people of a contacts file: a property list, an array of dictionaries with "id",
    // "firstName", "lastName", "phones" (array of {"label", "number"}), "emails" (array of
    // texts) and "photo" (a PNG file beside the contacts file). An entry that is not a dictionary
    // or has no whole-number id is skipped; a photo that cannot be read is left out.
    static Result<std::vector<AddressBookPerson>> readContactsFile(const std::filesystem::path& file);
};

// An address book over a fixed list of people.
class ListedAddressBook : public AddressBook {
public:
    explicit ListedAddressBook(std::vector<AddressBookPerson> people)
        : m_people(std::move(people))
    {
    }
    std::vector<AddressBookPerson> allPeople() const override { return m_people; }

private:
    std::vector<AddressBookPerson> m_people;
};

// What a mail composer is filled with.
struct MailDraft {
    std::string subject;
    std::string htmlBody;
    std::vector<std::string> toRecipients;
    std::vector<std::string> bccRecipients;
    // The attached picture, when there is one.
    std::optional<std::vector<std::uint8_t>> attachment;
    std::string attachmentMimeType;
    std::string attachmentFileName;
};

// What a text-message composer is filled with.
struct TextDraft {
    std::string body;
    std::vector<std::string> recipients;
};

// The device's mail and text-message composers, shown over the application until the player ends
// them; the end arrives on the main run loop, never inside the call that showed the composer.
class MessageComposer {
public:
    enum class MailResult { Cancelled, Saved, Sent, Failed };
    enum class TextResult { Cancelled, Sent, Failed };
    using MailDone = std::function<void(MailResult)>;
    using TextDone = std::function<void(TextResult)>;

    virtual ~MessageComposer() = default;

    virtual bool canSendMail() const = 0;
    virtual bool canSendText() const = 0;
    // Shows a composer; answers its handle, unique per process.
    virtual std::uint64_t presentMail(const MailDraft& draft, MailDone done) = 0;
    virtual std::uint64_t presentText(const TextDraft& draft, TextDone done) = 0;
    // Takes the composer off the screen; its end is no longer told.
    virtual void dismiss(std::uint64_t handle) = 0;

    // A composer made by the installed factory; without one the platform's: no mail or message
    // account, so nothing can be sent.
    static std::shared_ptr<MessageComposer> create();
    using Factory = std::function<std::shared_ptr<MessageComposer>()>;
    static Factory installFactory(Factory factory);

protected:
    static std::uint64_t nextHandle();
};

} // namespace tessaly
