#pragma once
// The Qt face of the window model's forms (WindowView::AskForm): the fields in a form
// layout (a file's with its Browse button), the form's note and the model's message
// under them, the action button, OK and Cancel. What is typed is checked by the model, through the form's check,
// never here.

#include "ui/FileDialog.h"
#include "window/WindowView.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FormDialog : public QDialog {
    Q_OBJECT

public:
    FormDialog(QWidget* parent, Form form);

    // Shows the form modal: the values when OK was accepted, nothing when cancelled.
    static std::optional<Form::Values> Ask(QWidget* parent, const Form& form);

    Form::Values Values() const;
    // The controls, for tests to type into and click, as a user would.
    std::vector<QWidget*> Inputs() const { return inputs_; }
    QLabel* Message() const { return message_; }
    // The form's note under the fields; null when it has none.
    QLabel* Note() const { return note_; }
    QPushButton* ActionButton() const { return action_; }
    QPushButton* OkButton() const { return ok_; }
    // The "Browse…" button of each file's line, in the fields' order.
    std::vector<QPushButton*> BrowseButtons() const { return browse_; }
    // The dialog Browse opens, with the field's filters; tests answer for the user.
    FileDialog::Chooser ChooseFile = FileDialog::StandardOpen({}).choose;

private:
    void Press(Form::Press press);

    Form form_;
    std::vector<QWidget*> inputs_;  // a QLineEdit or a QComboBox per field
    QLabel* note_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* action_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::vector<QPushButton*> browse_;
};
