/*
 * Decides whether the arguments mean a command or the window, and runs the command. One parser,
 * filled from a single option table, serves both routes, so they agree on what each option is. For
 * a command, the line is parsed, Run checks the word, its options, the settings file and the
 * language in that order, and the handler from the command table does the work. Whatever the end,
 * it comes back as a TCommandEnd, from which the JSON object and the exit status are made in one
 * place. The window route returns its refusals as a sentence and prints nothing here.
 */
#include "command_line.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "commands.h"
#include "language_settings.h"
#include "settings.h"

namespace zetl::cli {

namespace {

struct TCommand {
  const char* Synopsis;
  std::function<TCommandEnd(const QCommandLineParser&, const TOptions&, const QStringList&,
                            TLanguage)>
      Run;
};

// Every option once, in the order of the help: the command words it goes with (none named:
// every command), and whether it asks for a command rather than the window.
struct TOptionUse {
  // A pointer to member, so the constant table can be applied to whichever TOptions object a
  // parser owns.
  QCommandLineOption TOptions::*Option;
  // Slots left over are empty views, and an empty first slot means every command. An option for
  // more than four commands needs a larger array.
  std::array<std::string_view, 4> Commands;
  bool CommandOnly;
};

// The size must equal the number of rows. A missing row would leave a null member pointer that the
// loops below dereference, while a surplus row does not compile.
constexpr std::array<TOptionUse, 12> OptionUses{{
    {&TOptions::Settings, {}, false},  // the window refuses it with a sentence of its own
    {&TOptions::Send, {"calc"}, true},
    {&TOptions::Json, {"calc", "calibrate", "tune", "qsy"}, true},
    {&TOptions::Power, {"calc"}, true},
    {&TOptions::Rig, {"follow", "tune", "qsy", "calibrate"}, false},
    {&TOptions::Settle, {"tune", "calibrate"}, true},
    {&TOptions::Reads, {"tune"}, true},
    {&TOptions::Span, {"tune"}, true},
    {&TOptions::Save, {"tune"}, true},
    {&TOptions::From, {"calibrate"}, true},
    {&TOptions::To, {"calibrate"}, true},
    {&TOptions::Lang, {}, false},
}};

bool GoesWith(const TOptionUse& use, const QString& word) {
  if (use.Commands.front().empty()) return true;
  return std::any_of(use.Commands.begin(), use.Commands.end(), [&](std::string_view command) {
    // Unused slots are skipped, or an empty command word would match the three spare slots of a
    // row such as {"calc"}.
    return !command.empty() &&
           word == QLatin1String(command.data(), static_cast<qsizetype>(command.size()));
  });
}

// The option must have a row in the table, because the search result is dereferenced without a
// test for the end.
const TOptionUse& UseOf(QCommandLineOption TOptions::*option) {
  return *std::find_if(OptionUses.begin(), OptionUses.end(),
                       [&](const TOptionUse& use) { return use.Option == option; });
}

// Built on the first call and shared afterwards. The map sorts by word, so the help shows qsy
// before tune although they are entered the other way round.
const std::map<QString, TCommand>& Commands() {
  static const std::map<QString, TCommand> commands{
      {"calc",
       {"calc FREQUENCY     compute the loop at FREQUENCY (7MHz, 7.074MHz, 3500kHz, 7074000)",
        RunCalc}},
      {"calibrate",
       {"calibrate ACTION   calibration points: list, add FREQUENCY BYTE, remove FREQUENCY,\n"
        "                     remove-measured BYTE, on, off; measure: sweep the rig across\n"
        "                     bytes' resonances and store them",
        RunCalibrate}},
      {"follow",
       {"follow             retune as the rig's frequency moves (rigctld), until SIGINT or SIGTERM",
        RunFollow}},
      {"tune",
       {"tune               find the loop's resonance at the rig's frequency from its S-meter",
        RunTune}},
      {"qsy",
       {"qsy                move the rig's VFO to where the byte for its frequency resonates",
        RunQsy}},
      {"send",
       {"send BYTE          send one switch pattern (0 to 255, or 0x00 to 0xff) to the port",
        RunSend}},
  };
  return commands;
}

QString Description() {
  QString text = QStringLiteral(
      "Tunes a magnetic loop antenna through its capacitor bank.\n"
      "Without a command, opens the window.\n\nCommands:\n");
  for (const auto& [word, command] : Commands())
    text += "  " + QString::fromUtf8(command.Synopsis) + "\n";
  text += QStringLiteral(
      "\nExit status: 0 done; 1 the frequency was refused; 2 usage error;\n"
      "3 the port could not be opened or the byte not sent; 4 tune, qsy: the rig unreachable,\n"
      "lost or moved, no S-meter, no PTT, or the frequency set refused; 5 tune: no clear peak,\n"
      "calibrate measure: too few clear peaks; 6 the transmitter was keyed;\n"
      "7 the results could not be written to standard output; 8 no display to open the\n"
      "window on; 9 the settings file refused a change; 10 interrupted by SIGINT or SIGTERM,\n"
      "what was moved put back.");
  return text;
}

// The parser reads "-7MHz" as the options 7, M, H and z; the operator meant a value.
std::optional<QString> NegativeValue(const QStringList& arguments) {
  // A minus followed by a digit or a point counts as a value: -7MHz and -.5 match, --json and -h
  // do not. The search skips the program name and stops at --, after which such text is an
  // ordinary argument.
  static const QRegularExpression negative(QStringLiteral("^-[0-9.]"));
  for (const QString& argument : arguments.mid(1)) {
    if (argument == QLatin1String("--")) break;
    if (negative.match(argument).hasMatch()) return argument;
  }
  return std::nullopt;
}

TCommandEnd ParseError(const QCommandLineParser& parser) {
  // Tested before the parser's own error, which would speak of unknown options and not of the
  // negative value.
  if (const auto value = NegativeValue(QCoreApplication::arguments())) {
    PrintError("'" + *value +
               "' is a negative value, which no command takes; a value that begins with - "
               "must follow --.");
    return TOutcome::Usage;
  }
  PrintError(parser.errorText() + " See zetl --help.");
  return TOutcome::Usage;
}

// Returns at the first check that fails, with the reason already printed. Help and version come
// first, so they work without a command word and whatever the settings file holds.
TCommandEnd Run(const QCommandLineParser& parser, const TOptions& options,
                const QCommandLineOption& help, const QCommandLineOption& version) {
  if (parser.isSet(help)) {
    // Qt names the program as it was called; the help names it as it is installed.
    QString text = parser.helpText();
    text.replace(0, text.indexOf(u'\n'),
                 QStringLiteral("Usage: zetl [options] [command] [arguments]"));
    QTextStream(stdout) << text;
    return TOutcome::Done;
  }
  if (parser.isSet(version)) {
    QTextStream(stdout) << "zetl " << ZETL_VERSION << "\n";
    return TOutcome::Done;
  }

  QStringList args = parser.positionalArguments();
  if (args.isEmpty()) {
    PrintError(QStringLiteral("A command is missing. See zetl --help."));
    return TOutcome::Usage;
  }
  const QString word = args.takeFirst();
  const auto command = Commands().find(word);
  if (command == Commands().end()) {
    PrintError("Unknown command '" + word + "'. See zetl --help.");
    return TOutcome::Usage;
  }
  // Goes through the whole table and not just the handler's own options, so a misplaced one is
  // refused and not ignored: send 5 --json stops here because the row of Json does not list send.
  for (const TOptionUse& use : OptionUses) {
    const QCommandLineOption& option = options.*use.Option;
    if (parser.isSet(option) && !GoesWith(use, word)) {
      PrintError("The option --" + option.names().first() + " does not go with " + word + ".");
      return TOutcome::Usage;
    }
  }
  // A named file that is missing or no file would otherwise give the defaults in silence.
  if (parser.isSet(options.Settings) &&
      !CheckSettingsFile(parser.value(options.Settings).toStdString(), true))
    return TOutcome::SettingsUnreadable;
  // Resolved after the file check because the stored language may come from that same file. An
  // empty result means that the error has been printed.
  const std::optional<TLanguage> language =
      LanguageOption(parser, options, SettingsPath(parser, options));
  if (!language) return TOutcome::Usage;
  return command->second.Run(parser, options, args, *language);
}

// The program's one parser, for the command line and the window alike.
struct TParser {
  TOptions Options;
  QCommandLineParser Parser;
  // Members are initialised in the order they are declared, and these two initialisers call
  // Parser, so Parser must stay above them.
  QCommandLineOption Help = Parser.addHelpOption();
  QCommandLineOption Version = Parser.addVersionOption();
  bool Parsed = false;

  explicit TParser(const QStringList& arguments) {
    Parser.setApplicationDescription(Description());
    for (const TOptionUse& use : OptionUses) Parser.addOption(Options.*use.Option);
    Parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("calc, calibrate, follow, qsy, send or tune."),
                                 QStringLiteral("[command] [arguments]"));
    // parse() only reports success, where process() would print and exit by itself. That leaves
    // the caller free to word the error and still print the JSON object.
    Parsed = Parser.parse(arguments);
  }

  // No command word, no --help or --version, and no option but --rig, --lang and --settings.
  bool AsksForTheWindow() const {
    if (!Parsed || !Parser.positionalArguments().isEmpty() || Parser.isSet(Help) ||
        Parser.isSet(Version))
      return false;
    // With --rig alone this holds and the window opens; adding --json makes it false, since that
    // row is marked CommandOnly.
    return std::none_of(OptionUses.begin(), OptionUses.end(), [&](const TOptionUse& use) {
      return use.CommandOnly && Parser.isSet(Options.*use.Option);
    });
  }

  // Whether the run ends in one JSON object: --json was given, and the command word, when
  // there is one, takes it. A command line that did not parse has no word to ask, so --json
  // among its arguments decides alone.
  bool OwesJson(const QStringList& arguments) const {
    if (!Parsed) {
      // Only arguments between the program name and -- count. For zetl calc --json -- x the marker
      // is at index 3, so mid(1, 2) yields calc and --json; without a marker the length -1 takes
      // all the rest.
      const qsizetype end = arguments.indexOf(QStringLiteral("--"));
      return arguments.mid(1, end < 0 ? -1 : end - 1).contains(QStringLiteral("--json"));
    }
    if (Parser.isSet(Help) || Parser.isSet(Version) || !Parser.isSet(Options.Json)) return false;
    const QStringList words = Parser.positionalArguments();
    // A missing or unknown word still owes the object, so a script that asked for JSON can read
    // the failure. A known word that does not take --json gets only the printed usage error.
    return words.isEmpty() || !Commands().contains(words.first()) ||
           GoesWith(UseOf(&TOptions::Json), words.first());
  }
};

// Decodes argv directly, since QCoreApplication::arguments() needs an application object and the
// choice between window and command line can be made before there is one.
QStringList Arguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// Only a --rig that lacks its address fails to parse on the way to the window.
bool RigWithoutAddress(int argc, char* argv[]) {
  return argc == 2 && std::strcmp(argv[1], "--rig") == 0;
}

}  // namespace

bool IsCommandLine(int argc, char* argv[]) {
  // A bare --rig fails to parse and would otherwise count as a command line; sending it to the
  // window route lets ParseWindowArguments answer with the sentence about the address.
  if (argc <= 1 || RigWithoutAddress(argc, argv)) return false;
  return !TParser(Arguments(argc, argv)).AsksForTheWindow();
}

// The first refusal wins and returns a fresh structure with nothing but Error set, so a caller
// must look at Error before using the other fields.
TWindowArguments ParseWindowArguments(int argc, char* argv[]) {
  const auto refused = [](const QString& error) {
    TWindowArguments arguments;
    arguments.Error = error;
    return arguments;
  };
  const QString rigUsage =
      QStringLiteral("--rig takes one rigctld address, HOST[:PORT]. See zetl --help.");
  if (RigWithoutAddress(argc, argv)) return refused(rigUsage);
  const TParser parsed(Arguments(argc, argv));
  if (!parsed.AsksForTheWindow()) return refused(parsed.Parser.errorText());
  if (parsed.Parser.isSet(parsed.Options.Settings))
    return refused(
        QStringLiteral("The window reads nastaveni.ini of the current directory; --settings "
                       "goes with a command. See zetl --help."));
  TWindowArguments arguments;
  if (parsed.Parser.isSet(parsed.Options.Rig)) {
    const QStringList values = parsed.Parser.values(parsed.Options.Rig);
    // A repeated --rig leaves Rig empty just as a malformed address does, so both end in the same
    // refusal.
    if (values.size() == 1) arguments.Rig = ParseRigAddress(values.first().toStdString());
    if (!arguments.Rig) return refused(rigUsage);
  }
  QString error;
  const std::optional<TLanguage> given = GivenLanguage(parsed.Parser, parsed.Options, error);
  // The error text has to be tested, because GivenLanguage returns nullopt both for a bad --lang
  // and for none at all.
  if (!error.isEmpty()) return refused(error);
  const TLanguageChoice choice = ChooseLanguage(given, SettingsFilePath());
  arguments.Language = choice.Language;
  arguments.LanguageWarning = QString::fromStdString(choice.Warning);
  return arguments;
}

int RunCommandLine(int argc, char* argv[]) {
  ReserveStandardDescriptors();
  // The application object must exist before QCoreApplication::arguments() is read below.
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zetl"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZETL_VERSION));

  const TParser parsed(QCoreApplication::arguments());
  const TCommandEnd end = parsed.Parsed
                              ? Run(parsed.Parser, parsed.Options, parsed.Help, parsed.Version)
                              : ParseError(parsed.Parser);
  // Done after success and failure alike, including a line that did not parse. The temporary
  // stream hands its text to stdout at the end of the statement, before FinishOutput settles the
  // exit status.
  if (parsed.OwesJson(QCoreApplication::arguments()))
    QTextStream(stdout) << QJsonDocument(EndJson(end)).toJson(QJsonDocument::Compact) << "\n";
  return FinishOutput(ExitStatusOf(end.Outcome));
}

}  // namespace zetl::cli
