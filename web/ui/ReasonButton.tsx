// A button that cannot be used right now and says why. Instead of the browser's `disabled`,
// which takes no focus and ignores a press in silence, it stays focusable, is announced as
// unavailable (aria-disabled) and, when pressed or focused, shows the reason beside it; a
// press does nothing else. Without a reason it is an ordinary button.

import type { ComponentChildren, JSX } from 'preact';
import { useEffect, useState } from 'preact/hooks';

type ButtonProps = Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'disabled'>;

export interface ReasonButtonProps extends ButtonProps {
  /** Why the button cannot be used now; empty or undefined when it can. */
  blocked?: string | null | undefined;
  children: ComponentChildren;
}

export function ReasonButton({ blocked, children, onClick, class: className, ...rest }: ReasonButtonProps) {
  const [told, setTold] = useState(false);
  useEffect(() => {
    if (!blocked) setTold(false);
  }, [blocked]);
  const classes = [className, blocked && 'is-blocked'].filter(Boolean).join(' ');
  return (
    <span class="reason-button">
      <button
        type="button"
        {...rest}
        class={classes || undefined}
        aria-disabled={blocked ? 'true' : undefined}
        title={blocked || (rest.title as string | undefined)}
        onClick={(event) => {
          if (blocked) {
            event.preventDefault();
            setTold(true);
            return;
          }
          onClick?.(event);
        }}
        onFocus={() => blocked && setTold(true)}
        onBlur={() => setTold(false)}
      >
        {children}
      </button>
      {blocked && told && (
        <span class="reason-text small" role="status">
          {blocked}
        </span>
      )}
    </span>
  );
}
