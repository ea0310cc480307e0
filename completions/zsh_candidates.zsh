# Prints what zsh's completion lists for each line given, one "== LINE" block
# each: it types the line and a TAB into an interactive zsh in a
# pseudo-terminal, with _i3swoop from FOLDER first on its fpath.
# Usage: zsh zsh_candidates.zsh FOLDER WORKDIR LINE...
zmodload zsh/zpty
folder=$1 workdir=$2
shift 2
zpty -b z zsh -f -i
# A tall terminal, so that no list stops to page; the typed lines are noise,
# each block ends at a marker that only a finished command prints.
zpty -w z "stty rows 1000 columns 200; PS1='%% '; fpath=($folder \$fpath); autoload -Uz compinit; compinit -u -D;"\
" zstyle ':completion:*' format 'GROUP %d'; setopt nobeep; compdef '_values choice alpha beta' fakecmd; cd $workdir"
n=0
ready() { zpty -w z "print -r -- END\$((7*$1))"; zpty -r z out "*END$((7 * $1))*"; }
ready $n
for line in "$@"; do
  zpty -n -w z "$line"$'\t'
  # zsh leaves a list out while keys wait to be read: give it time to draw.
  sleep 1
  zpty -n -w z $'\x15'  # kill the line, leaving the list on screen
  ((n++))
  ready $n
  print -r -- "== $line"
  print -r -- "${out%END$((7 * n))*}" | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[a-zA-Z]/ /g'
done
zpty -d z
