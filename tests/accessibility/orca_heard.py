#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs Debian's Orca with its speech replaced by a recorder: each utterance Orca would speak
goes as one JSON line to the file named by VELTRIX_HEARD, {"say": text} for speech,
{"key": name} for a key it echoes. Orca's settings live in $HOME/orca.

Exits 77 when Orca is missing; with --check, only says so (0 when it is there)."""

import faulthandler
import importlib.util
import json
import os
import signal
import sys

# Without importing it: Orca reaches for the accessibility bus as it is imported.
if importlib.util.find_spec("orca") is None:
    print("SKIP: Orca is missing (orca)", flush=True)
    sys.exit(77)
if sys.argv[1:] == ["--check"]:
    sys.exit(0)

import orca.speech as speech  # noqa: E402
import orca.orca as orca  # noqa: E402

faulthandler.register(signal.SIGUSR1, all_threads=True)  # where it is, when asked
heard = open(os.environ["VELTRIX_HEARD"], "a", buffering=1)


def record(**entry):
    heard.write(json.dumps(entry) + "\n")


class RecordingSpeech:
    """What Orca asks of a speech server: the words are recorded, everything else is a no-op."""

    def __getattr__(self, name):
        return lambda *args, **kwargs: None

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            record(say=text)

    def speakCharacter(self, character, acss=None):
        record(say=character)

    def speakKeyEvent(self, event, acss=None):
        record(key=event.event_string)

    def sayAll(self, utterances, progress):
        for context, acss in utterances:
            record(say=context.utterance)

    def getInfo(self):
        return ["recorder", "recorder"]


def init():
    speech._speechserver = RecordingSpeech()


speech.init = init
sys.argv = ["orca"]
orca.getSettingsManager().activate(os.path.join(os.environ["HOME"], "orca"), {})
sys.exit(orca.main())
