// Closing a dialog by a click on the dimmed area around it. Only a press that also began on that
// area counts: selecting text inside the dialog and letting go outside it makes the browser send
// the click to the area, and that must not close the dialog.
export interface BackdropHandlers {
  onPointerDown: (event: PointerEvent) => void;
  onClick: (event: MouseEvent) => void;
}

export function backdropDismiss(close: () => void): BackdropHandlers {
  let pressedOnBackdrop = false;
  return {
    onPointerDown: (event) => {
      pressedOnBackdrop = event.target === event.currentTarget;
    },
    onClick: (event) => {
      const dismiss = pressedOnBackdrop && event.target === event.currentTarget;
      pressedOnBackdrop = false;
      if (dismiss) close();
    },
  };
}
