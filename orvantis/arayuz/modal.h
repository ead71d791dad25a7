#pragma once
// The one way the program runs its own dialogs: ac(pencere) runs a dialog that its caller made
// on the heap with a parent, then schedules its deletion in every case, so no hidden dialog is
// left behind reacting to long-lived signals. The caller tests the result, reads the dialog's
// state in the same function, and never deletes the dialog itself. Interface thread only.
class QDialog;

namespace orvantis::modal {

// Runs `pencere` modally and returns what exec() returned (1 accepted, 0 rejected, or the code
// given to done()). The dialog is deleted when control returns to the event loop that called;
// an error out of exec() passes on after the deletion is scheduled.
int ac(QDialog* pencere);

}  // namespace orvantis::modal
