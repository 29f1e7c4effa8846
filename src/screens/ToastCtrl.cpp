// ToastCtrl: the in-game toast.
#include "screens/ToastCtrl.hpp"

#include "engine/core/Node.hpp"
#include "engine/ui/Text.hpp"

// Shows a text on the component's node and hides it again through a delayed call by name, so
// "hideMessage" must match its entry in the method table.
void ToastCtrl::fields(engine::FieldVisitor& v) {
    v.field("msgTxt", msgTxt);
}

const engine::MethodTable& ToastCtrl::methods() const {
    using engine::MethodTable;
    static const MethodTable table(&Component::methods(),
                                   {
                                       MethodTable::method<ToastCtrl>("showMessage", &ToastCtrl::showMessage),
                                       MethodTable::method<ToastCtrl>("hideMessage", &ToastCtrl::hideMessage),
                                   });
    return table;
}

void ToastCtrl::showMessage(const std::string& msg) {
    node()->setActive(true);
    // Drops the hide still waiting from an earlier message. Without this, a message shown 1.5 s
    // after another would vanish after 0.5 s.
    cancelInvoke();
    invoke("hideMessage", kShowSeconds);
    if (msgTxt)
        msgTxt->setText(msg);
}

void ToastCtrl::hideMessage() {
    node()->setActive(false);
}
