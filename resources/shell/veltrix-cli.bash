# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for veltrix-cli: its commands, their options, and the values the options take.

# Offers the words $1 for the VALUE of the NAME=VALUE in $cur. Where "=" breaks words (it does
# by default, COMP_WORDBREAKS), readline replaces only what follows the "=": the offers are the
# values alone, or the line would become NAME=NAME=VALUE.
_veltrix_cli_values()
{
    COMPREPLY=($(compgen -W "$1" -- "${cur#*=}"))
    [[ $COMP_WORDBREAKS == *=* ]] || COMPREPLY=("${COMPREPLY[@]/#/${cur%%=*}=}")
}

_veltrix_cli()
{
    local cur prev words cword
    _init_completion -n = || return

    local commands="locate show set restore diff demo"
    local items="lasers missiles seeker-missiles torpedoes seeker-torpedoes cluster-missiles
                 bombs shield falcon tie bronze-insignia silver-insignia gold-insignia"
    local medals="none bronze silver gold"
    # One a line: some have blanks in them.
    local ranks="Trainee
Cadet
Ensign
Officer
Lieutenant
Flight Leader
Captain
Squad Leader
Gold Leader
Major
Commander
Colonel
General
Line Admiral
Fleet Admiral
Supreme Allied Commander"

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands help --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $command in
        help)
            ((cword == 2)) && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            return
            ;;
        restore)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--force --help" -- "$cur")) ||
                _filedir '@(sav|SAV)'
            return
            ;;
        locate)
            COMPREPLY=($(compgen -W "--help" -- "$cur"))
            return
            ;;
        demo)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--help" -- "$cur")) || _filedir -d
            return
            ;;
        show)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--json --jsonl --help" -- "$cur"))
            else
                _filedir '@(sav|prv|SAV|PRV)'
            fi
            return
            ;;
        diff)
            [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--help" -- "$cur")) ||
                _filedir '@(sav|prv|SAV|PRV)'
            return
            ;;
        set) ;;
        *) return ;;
    esac

    # set: the option before the word decides what it is.
    case $prev in
        --from-json)
            _filedir json
            return
            ;;
        --output)
            _filedir '@(sav|SAV)'
            return
            ;;
        --rank)
            # The name as typed, without the backslashes or the quote that keep its blanks,
            # and the names offered with their blanks escaped.
            local typed=${cur//\\/} IFS=$'\n'
            typed=${typed#[\"\']}
            COMPREPLY=($(compgen -W "$ranks" -- "$typed"))
            ((${#COMPREPLY[@]})) && COMPREPLY=($(printf '%q\n' "${COMPREPLY[@]}"))
            return
            ;;
        --mission)
            return
            ;;
        --all-medals)
            COMPREPLY=($(compgen -W "$medals" -- "$cur"))
            return
            ;;
        --all-passcodes | --all-items)
            COMPREPLY=($(compgen -W "on off" -- "$cur"))
            return
            ;;
        --item)
            if [[ $cur == *=* ]]; then
                _veltrix_cli_values "on off"
            else
                COMPREPLY=($(compgen -S = -W "$items" -- "$cur"))
                compopt -o nospace 2>/dev/null # not when called outside completion
            fi
            return
            ;;
        --medal)
            [[ $cur == *=* ]] && _veltrix_cli_values "$medals"
            return
            ;;
        --passcode)
            [[ $cur == *=* ]] && _veltrix_cli_values "on off"
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--rank --mission --medal --all-medals --passcode
                                 --all-passcodes --item --all-items --from-json --output
                                 --no-backup --force --help" -- "$cur"))
    else
        _filedir '@(sav|prv|SAV|PRV)'
    fi
} &&
    complete -F _veltrix_cli veltrix-cli
