# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for veltrix-cli: its commands, their options, and the values the options take.

_veltrix_cli()
{
    local cur prev words cword
    _init_completion -n = || return

    local commands="locate show set diff demo"
    local items="lasers missiles seeker-missiles torpedoes seeker-torpedoes cluster-missiles
                 bombs shield falcon tie bronze-insignia silver-insignia gold-insignia"
    local medals="none bronze silver gold"

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $command in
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
        --rank | --mission)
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
                COMPREPLY=($(compgen -P "${cur%%=*}=" -W "on off" -- "${cur#*=}"))
            else
                COMPREPLY=($(compgen -S = -W "$items" -- "$cur"))
                compopt -o nospace 2>/dev/null # not when called outside completion
            fi
            return
            ;;
        --medal)
            [[ $cur == *=* ]] &&
                COMPREPLY=($(compgen -P "${cur%%=*}=" -W "$medals" -- "${cur#*=}"))
            return
            ;;
        --passcode)
            [[ $cur == *=* ]] &&
                COMPREPLY=($(compgen -P "${cur%%=*}=" -W "on off" -- "${cur#*=}"))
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
